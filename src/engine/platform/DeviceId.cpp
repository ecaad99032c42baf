/*
 * Gives the machine a stable id: the override when one is set, otherwise an HMAC made from the
 * system's machine id, so that Get does not hand out the raw id. The override is shared between
 * threads under the mutex, which is released before any file is read. An empty string means that
 * no id could be made.
 */
#include "engine/platform/DeviceId.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <fstream>
#include <mutex>

#include "engine/core/EngineConfig.h"
#include "engine/platform/Digest.h"

namespace Engine {

namespace {
std::mutex g_mutex;
std::optional<std::string> g_override;

std::string ReadTrimmed(const char* file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  const auto first = line.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = line.find_last_not_of(" \t\r\n");
  return line.substr(first, last - first + 1);
}
}  // namespace

std::string DeviceId::Get() {
  {
    std::lock_guard lock(g_mutex);
    // An override holding an empty string still counts as set and is returned as it is.
    if (g_override) return *g_override;
  }
  for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
    if (std::string id = ReadTrimmed(file); !id.empty()) return ForApplication(id);
  return {};
}

std::string DeviceId::ForApplication(const std::string& machineId) {
  if (machineId.empty()) return {};
  const std::string key = EngineConfig::Current().ProductId + ".device-id.v1";
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The machine id is the HMAC key and the product string the message, so two products on one
  // machine get different ids. Of the 32 bytes of SHA-256 the first 16 are kept.
  if (!HMAC(EVP_sha256(), machineId.data(), static_cast<int>(machineId.size()),
            reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()), mac, &length) ||
      length < 16)
    return {};
  return Digest::ToHex(mac, 16);
}

void DeviceId::SetOverride(std::optional<std::string> id) {
  std::lock_guard lock(g_mutex);
  g_override = std::move(id);
}

}  // namespace Engine
