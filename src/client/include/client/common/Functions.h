#pragma once

#include <functional>
#include <string>

namespace Brisko {

// Small stateless operations of the game: the confirm box, a blocking GET, AES and SHA-1, reverse
// geocoding and the share texts.
class Functions {
 public:
  Functions() = delete;

  // Opens the confirm box with text; the actions run when OK or cancel is pressed (an empty action
  // only closes the box). Returns at once; the box keeps its own cancel caption. A notice without
  // actions whose text an open box without actions already shows opens nothing.
  static void ShowConfirmBox(const std::string& text, std::function<void()> confirmCallback = nullptr,
                             std::function<void()> cancelCallback = nullptr);

  // Blocking HTTP GET: the body on success, else "". Never call it from the frame loop.
  static std::string GetHttpResponse(const std::string& url);
  // AES-CBC with PKCS#7 padding of three Base64 texts; the plain text. Throws std::invalid_argument
  // for text that is not Base64 and std::runtime_error for a wrong key or IV length or bad padding.
  static std::string AesDecrypt(const std::string& toDecrypt, const std::string& key, const std::string& iv);
  // SHA-1 of the UTF-8 bytes as 40 lower-case hexadecimal digits.
  static std::string SHA1_Encrypt(const std::string& source);
  // The formatted address at a longitude and latitude from the map service, or an error text
  // starting "未获取到位置信息,错误码". Blocking; the service key never reaches a log or the result.
  static std::string GetAddress(const std::string& lng, const std::string& lat);
  // One of the share texts, chosen at random.
  static std::string GetShareMessage();

  // The request address GetAddress sends (for tests): coordinates percent-encoded, latitude first.
  static std::string GeocoderAddress(const std::string& host, const std::string& key, const std::string& lng,
                                     const std::string& lat);
  // The answer text of a geocoding reply body.
  static std::string ReadGeocoderAnswer(const std::string& body);
};

}  // namespace Brisko
