// Compiled only by the FrameworkCannotIncludeTheGame test, with the framework's include path: it must
// fail on the first line, because the framework sees the engine and nothing of the game.
#include "client/GameEngineConfig.h"
#include "client/framework/GameContext.h"
