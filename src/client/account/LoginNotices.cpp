/*
 * Builds the Chinese texts that tell the player about a failed login or a broken connection,
 * naming the server address in those that take one.
 */
#include "client/account/LoginNotices.h"

#include "client/common/Constant.h"

namespace Brisko {

std::string LoginNotices::Unreachable(const std::string& url, const std::string& err) {
  // An empty err adds no line break, so the text ends with the address.
  return Constant::ServerStopMessage + "\n无法连接 " + url + (err.empty() ? "" : "\n" + err);
}

std::string LoginNotices::NoLoginAnswer(const std::string& url) {
  return Constant::ServerStopMessage + "\n服务器 " + url + " 没有回应登录请求。";
}

std::string LoginNotices::MatchLost() {
  return "与服务器的连接中断过，本局对战已结束。";
}

std::string LoginNotices::RoomLost() {
  return "与服务器的连接中断过，已离开房间。";
}

std::string LoginNotices::KeepsDropping(const std::string& url) {
  return "与服务器 " + url + " 的连接反复中断。\n请检查网络或稍后再试。";
}

}  // namespace Brisko
