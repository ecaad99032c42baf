#pragma once

#include <cstdint>

namespace BriskoServer {

// Result codes carried in the `ret` field of answers; every nonzero code has a row in data/ErrorMsg.json.
enum class ResultCode : int32_t {
  kOk = 0,
  // No longer sent: a join that names no open private room gets kNoRoomOrWrongPassword, like a wrong
  // password, so that the answers tell nobody which room numbers are taken. Its row stays for clients
  // of older servers.
  kRoomNotFound = 1001,
  kNoRoomOrWrongPassword = 1002,
  kRoomFull = 1003,
  kMatchStarted = 1004,
  kNoVigor = 1005,
  kAlreadyInRoom = 1006,
  kNotInRoom = 1007,
  kVigorGrantsUsed = 1008,
  kNeedGoldMedal = 1009,
  kTooManyRequests = 1010,
  kInvalidRequest = 1011,
  kNotLoggedIn = 1012,
  kBadChatText = 1013,
  kItemNotHeld = 1014,
  kCannotPickNow = 1015,
  kCardNotFree = 1016,
  kAlreadyQueued = 1017,
  kNoCardsToGive = 1018,
  kNoTarget = 1019,
  kAccountBoundElsewhere = 1020,
};

// The text a login refused with kAccountBoundElsewhere carries in error_msg (its ErrorMsg TextZh): a
// login answer has no result code, and the client shows the text as it comes.
inline constexpr const char* kAccountBoundElsewhereText = "该账号已绑定其他设备，请在原设备上登录";

// Every refusal code the server can send.
inline constexpr ResultCode kRefusalCodes[] = {
    ResultCode::kNoRoomOrWrongPassword,
    ResultCode::kRoomFull,       ResultCode::kMatchStarted,
    ResultCode::kNoVigor,        ResultCode::kAlreadyInRoom,
    ResultCode::kNotInRoom,      ResultCode::kVigorGrantsUsed,
    ResultCode::kNeedGoldMedal,  ResultCode::kTooManyRequests,
    ResultCode::kInvalidRequest, ResultCode::kNotLoggedIn,
    ResultCode::kBadChatText,    ResultCode::kItemNotHeld,
    ResultCode::kCannotPickNow,  ResultCode::kCardNotFree,
    ResultCode::kAlreadyQueued,  ResultCode::kNoCardsToGive,
    ResultCode::kNoTarget,       ResultCode::kAccountBoundElsewhere,
};

// The code as it goes on the wire.
inline int32_t ToWire(ResultCode code) {
  return static_cast<int32_t>(code);
}

}  // namespace BriskoServer
