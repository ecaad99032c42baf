# The tests that take a second or more, by layer, as gtest filter patterns: they carry the label slow,
# and the quick preset (ctest --preset quick) leaves them out. Measured from a whole run of the suite
# (ctest --preset dev prints every test's time); a test that grows past a second belongs here.
set(slow_tests_client
  BarrageLookTest.EveryLineColourStandsOutOnEveryBackground
  BattleGuideWordingTest.ItemHintsSayHowManyCardsOrCowsTheHeldItemMoves
  BattleProcessTest.AQueueMatchAgainstBotsIsPlayedToItsRankedResult
  ChatBetweenPlayersTest.ALineTypedByOnePlayerFliesAcrossTheOthersBoard
  EmbeddedLoginProcessTest.*
  PrivateRoomProcessTest.*
  ReplayMatchesLiveTest.*
  TutorialPlayThroughTest.*)
set(slow_tests_engine
  DurableFileTest.TwoWritersNeverProduceATornFile)
set(slow_tests_server
  ConnectionCaps.APeerThatKeepsSendingAfterTheLastAnswerIsClosedAllTheSame
  ConnectionFlood.*
  Deal.EveryDealIsClearableAndFitsTheBoard
  StoreWriteBehindTest.StoppingWithSavesThatCannotBeCommittedSaysTheyAreLost
  WebSocketTransport.StoppingTheServer*)
set(slow_tests_tools
  BriskoPlayProgramTest.AFolderARunningGameHoldsIsRefused
  TerminalPlayTest.TheManualModeAnswersCommandsAndEndsWithTheMatch)
