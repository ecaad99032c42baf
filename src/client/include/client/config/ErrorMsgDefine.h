#pragma once

#include <cstdint>
#include <string>

namespace sheet {

// The player-facing text of a server result code.
class ErrorMsgDefine {
 public:
  int32_t ID = 0;      // the server's result code
  std::string Text;    // a second wording, never shown
  std::string TextZh;  // the Chinese text the client shows

  bool operator==(const ErrorMsgDefine&) const = default;
};

}  // namespace sheet
