/*
 * Collects helpers for confirm boxes, blocking HTTP, decryption, hashing, address lookup and share
 * texts. They report failure differently: AesDecrypt throws, GetHttpResponse returns an empty
 * string, and GetAddress returns a message where the address would be. GetAddress builds its
 * request with GeocoderAddress, waits for the reply and hands the body to ReadGeocoderAnswer. The
 * state kept between calls is the list of open notices, which ShowConfirmBox uses to avoid showing
 * the same one twice.
 */
#include "client/common/Functions.h"

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>

#include "client/common/Constant.h"
#include "client/common/ProductSetting.h"
#include "client/framework/GameContext.h"
#include "client/ui/dialogs/UIConfirmBoxModel.h"
#include "client/ui/framework/UISystem.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Base64.h"
#include "engine/platform/Cipher.h"
#include "engine/platform/Digest.h"
#include "engine/platform/Xml.h"

namespace Brisko {

namespace {
// Failures come back as ordinary return values, so this prefix is what tells them from an address.
const std::string kNoLocation = "未获取到位置信息,错误码";

// Works on bytes, so a UTF-8 character becomes several escapes: 中 (E4 B8 AD) gives %E4%B8%AD, and
// a space gives %20.
std::string PercentEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: as a negative char, a byte above 0x7F would give a negative index
  // into kHex.
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

Engine::Cipher::Bytes FromBase64(const std::string& text, const char* what) {
  auto bytes = Engine::Base64::Decode(text);
  if (!bytes) throw std::invalid_argument(std::string("the ") + what + " is not Base64");
  return *bytes;
}

// Whatever a failure says, with the service key blotted out.
std::string WithoutKey(std::string text, const std::string& key) {
  // An empty key matches at every position, so the loop below would insert stars without end.
  if (key.empty()) return text;
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
    text.replace(at, key.size(), "***");
  return text;
}
// The notices opened through ShowConfirmBox: the box (gone once closed) and its text. The box learns
// its text only when its layout has loaded, so the text is kept here from the start.
struct OpenNoticeEntry {
  // Weak, so that this list doesn't keep a closed box alive.
  std::weak_ptr<Velmora::Core::UI::UIModel> box;
  std::string text;
};

std::vector<OpenNoticeEntry>& OpenNotices() {
  static std::vector<OpenNoticeEntry> notices;
  return notices;
}

// Whether a notice with this text is open now; forgets the closed ones.
bool OpenNotice(const Velmora::Core::UI::UISystem& ui, const std::string& text) {
  auto isOpen = [&ui](const OpenNoticeEntry& entry) {
    const auto box = entry.box.lock();
    if (!box) return false;
    // A live pointer isn't proof that the box is open, since something else may still hold it; it
    // must also be among the UI's current models.
    const auto& models = ui.Models();
    return std::any_of(models.begin(), models.end(), [&box](const auto& m) { return m == box; });
  };
  // Pruning before the search keeps the list from growing with every notice ever shown.
  std::erase_if(OpenNotices(), [&](const OpenNoticeEntry& entry) { return !isOpen(entry); });
  return std::any_of(OpenNotices().begin(), OpenNotices().end(),
                     [&text](const OpenNoticeEntry& entry) { return entry.text == text; });
}

}  // namespace

void Functions::ShowConfirmBox(const std::string& text, std::function<void()> confirmCallback,
                               std::function<void()> cancelCallback) {
  auto* ui = Velmora::Core::UI::UISystem::Instance();
  if (!ui) {
    Velmora::Core::GameContext::LogWarning("[UI] no UI system for the confirm box: " + text);
    return;
  }
  // A notice a server repeats (the same refusal, answer after answer) opens one box, not a box per
  // answer: an open notice with the same text stands for it. A question (with an action) is always
  // asked.
  const bool notice = !confirmCallback && !cancelCallback;
  if (notice && OpenNotice(*ui, text)) return;
  ConfirmParams params;
  params.messageText = text;
  // The notice flag was worked out before this move, because a moved-from function no longer
  // reliably tells whether it was set.
  params.OkCallback = std::move(confirmCallback);
  params.CancelCallback = std::move(cancelCallback);
  UIConfirmBoxModel* box = ui->Show<UIConfirmBoxModel, ConfirmParams>(std::move(params));
  // Questions are left out of the list, so a later notice with the same text is still shown.
  if (notice && box) OpenNotices().push_back({box->weak_from_this(), text});
}

std::string Functions::GetHttpResponse(const std::string& url) {
  VELMORA_LOG("----------------------->1");
  VELMORA_LOG("----------------------->2");
  VELMORA_LOG("----------------------->3");
  const Engine::HttpResult result = Engine::HttpClient::GetBlocking(url);
  VELMORA_LOG("----------------------->4");
  // The caller can't tell a failed request from a successful one with an empty body.
  return result.Ok ? result.Body : std::string();
}

// All three arguments are Base64 text. One that doesn't decode throws invalid_argument naming it;
// a failed decryption throws runtime_error with the cipher's message.
std::string Functions::AesDecrypt(const std::string& toDecrypt, const std::string& key,
                                  const std::string& iv) {
  std::string error;
  auto plain = Engine::Cipher::AesCbcDecrypt(FromBase64(toDecrypt, "cipher text"), FromBase64(key, "key"),
                                             FromBase64(iv, "IV"), &error);
  if (!plain) throw std::runtime_error(error);
  return std::string(plain->begin(), plain->end());
}

std::string Functions::SHA1_Encrypt(const std::string& source) {
  return Engine::Digest::Sha1Hex(source);
}

// The parameters take longitude first, but the query puts latitude first; swapping them would ask
// about another place. The comma between them stays unescaped.
std::string Functions::GeocoderAddress(const std::string& host, const std::string& key,
                                       const std::string& lng, const std::string& lat) {
  return host + "/geocoder/v2/?ak=" + PercentEncode(key) +
         "&callback=renderReverse&location=" + PercentEncode(lat) + "," + PercentEncode(lng) +
         "&output=xml&pois=1";
}

std::string Functions::ReadGeocoderAnswer(const std::string& body) {
  std::string error;
  auto document = Engine::Xml::Parse(body, &error);
  if (!document) return kNoLocation + error;
  const Engine::XmlElement* status = document->Child("status");
  if (!status) return kNoLocation + "the answer has no status element";
  // Any status other than "0" is reported as code 1, whatever the service sent; an answer without
  // an address gives code 3.
  if (status->Text != "0") return kNoLocation + "1";
  const auto addresses = document->Descendants("formatted_address");
  if (addresses.empty()) return kNoLocation + "3";
  return addresses.front()->Text;
}

std::string Functions::GetAddress(const std::string& lng, const std::string& lat) {
  std::string host, key;
  if (auto* context = Velmora::Core::GameContext::Instance())
    if (auto product = context->GetSetting<ProductSetting>()) {
      host = product->MapServiceHost;
      key = product->MapServiceKey;
    }
  // A missing context, missing settings and an empty host all end here, before any request is
  // sent.
  if (host.empty()) return kNoLocation + "no map service is set";
  const Engine::HttpResult result =
      Engine::HttpClient::PostBlocking(GeocoderAddress(host, key, lng, lat), "", "");
  // The request's URL carries the key, and an error text may quote that URL, so the key is masked
  // before the message is returned.
  if (!result.Ok) return kNoLocation + WithoutKey(result.Error, key);
  return ReadGeocoderAnswer(result.Body);
}

std::string Functions::GetShareMessage() {
  std::mt19937 generator(std::random_device{}());
  // Both bounds are inclusive: four lines give indices 0 to 3.
  std::uniform_int_distribution<size_t> pick(0, Constant::ShareTalk.size() - 1);
  return Constant::ShareTalk[pick(generator)];
}

}  // namespace Brisko
