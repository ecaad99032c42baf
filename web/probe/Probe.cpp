// Draws one frame from every library the browser client links, then tells the page how it went: the title
// becomes "probe: ok" or "probe: failed", and every step prints a line below the canvas.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <emscripten.h>
#include <pugixml.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "protocol.pb.h"

#ifdef PROBE_CRYPTO
#include <openssl/evp.h>
#include <openssl/rand.h>
#endif

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// The freeing function is part of the type, so a pointer such as WindowPtr stores no function
// pointer beside the object, and unique_ptr skips the call when it holds null.
template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* p) const { Free(p); }
};
using WindowPtr = std::unique_ptr<SDL_Window, Deleter<SDL_DestroyWindow>>;
using RendererPtr = std::unique_ptr<SDL_Renderer, Deleter<SDL_DestroyRenderer>>;
using TexturePtr = std::unique_ptr<SDL_Texture, Deleter<SDL_DestroyTexture>>;
using SurfacePtr = std::unique_ptr<SDL_Surface, Deleter<SDL_FreeSurface>>;
using FontPtr = std::unique_ptr<TTF_Font, Deleter<TTF_CloseFont>>;

// The box keeps the size the text was rendered at, so Frame copies the texture without scaling.
struct Line {
  TexturePtr texture;
  SDL_Rect box;
};

// Member order matters: members are destroyed in reverse, so the textures in lines and picture go
// before the renderer they were made with, and the renderer goes before its window.
struct Probe {
  WindowPtr window;
  RendererPtr renderer;
  TexturePtr picture;
  std::vector<Line> lines;
};

// Global because the main loop callback, Frame, takes no arguments.
std::unique_ptr<Probe> probe;

// One helper serves all the SDL libraries, since SDL_ttf, SDL_image and SDL_mixer report errors
// through SDL's own error string. Call it right after the failing call, before another SDL call
// can replace that string.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + SDL_GetError()); }

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot open ") + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// y is the top edge of the text, in pixels. The texture has its own copy of the pixels, so the
// surface can be freed on return, but its width and height are still needed for the box and the
// log.
void AddLine(Probe& p, TTF_Font* font, const std::string& text, SDL_Color colour, int y) {
  SurfacePtr surface(TTF_RenderUTF8_Blended(font, text.c_str(), colour));
  if (!surface) Fail("TTF_RenderUTF8_Blended");
  TexturePtr texture(SDL_CreateTextureFromSurface(p.renderer.get(), surface.get()));
  if (!texture) Fail("SDL_CreateTextureFromSurface");
  p.lines.push_back({std::move(texture), {16, y, surface->w, surface->h}});
  SDL_Log("text: %s (%dx%d)", text.c_str(), surface->w, surface->h);
}

std::string ParseUser() {
  quarn::PBUserInfo user;
  // A missing file throws inside ReadFile, so this message means the bytes were read but rejected.
  if (!user.ParseFromString(ReadFile("/probe/user.bin"))) throw std::runtime_error("PBUserInfo did not parse");
  return "protobuf: uid " + std::to_string(user.uid()) + ", " + user.name() + ", score " +
         std::to_string(user.score());
}

std::string ParseXml() {
  pugi::xml_document doc;
  if (!doc.load_string("<layout><button name=\"start\"/></layout>")) throw std::runtime_error("XML did not parse");
  // pugixml returns empty handles for missing nodes, so a wrong name in this chain gives an empty
  // value, not a crash.
  return std::string("pugixml: button ") + doc.child("layout").child("button").attribute("name").value();
}

#ifdef PROBE_CRYPTO
// Writes two lowercase digits per byte, high half first: 0x3a gives 3, then a.
std::string Hex(const unsigned char* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

// The engine's uses of libcrypto: MD5, random bytes (seeded from the browser) and AES-CBC both ways.
std::string UseCrypto() {
  // The buffer fits the largest digest; length receives the real size, 16 for MD5, so Hex prints
  // 32 digits.
  unsigned char md5[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const std::string text = "brisko";
  if (EVP_Digest(text.data(), text.size(), md5, &length, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 failed");
  unsigned char key[16], iv[16];
  if (RAND_bytes(key, sizeof key) != 1 || RAND_bytes(iv, sizeof iv) != 1) throw std::runtime_error("RAND_bytes failed");
  // Both directions share the key and iv captured here. They are random on each run, so the
  // ciphertext can't be compared with a fixed value, only decrypted and checked against the text.
  auto run = [&](const std::string& in, bool encrypt) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // CBC padding adds 1 to 16 bytes, hence the extra block. The 6 bytes of "brisko" get a 22-byte
    // buffer: Update writes 0, Final writes 16, and resize trims to 16. Decrypting those 16 gives
    // 0, then 6.
    std::string out(in.size() + 16, '\0');
    int written = 0, last = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + written, &last) != 1)
      throw std::runtime_error("AES failed");
    out.resize(written + last);
    return out;
  };
  if (run(run(text, true), false) != text) throw std::runtime_error("AES did not round-trip");
  return "libcrypto: md5(brisko) " + Hex(md5, length) + ", AES ok";
}
#endif

// Order matters: video comes before the window, the window before the renderer, and the renderer
// before any texture. The first failure throws, leaving p partly filled.
void Build(Probe& p) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) Fail("SDL_Init");
  if (TTF_Init() != 0) Fail("TTF_Init");
  if ((IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & (IMG_INIT_PNG | IMG_INIT_JPG)) == 0) Fail("IMG_Init");
  // Decoding MP3 needs no audio device; opening one would wait for a user gesture in a browser.
  if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) Fail("Mix_Init");

  p.window.reset(SDL_CreateWindow("probe", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, 0));
  if (!p.window) Fail("SDL_CreateWindow");
  // The software renderer draws through a 2D canvas, which a headless browser without a GPU still has.
  p.renderer.reset(SDL_CreateRenderer(p.window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!p.renderer) Fail("SDL_CreateRenderer");

  SurfacePtr picture(IMG_Load("/probe/picture.png"));
  if (!picture) Fail("IMG_Load");
  SDL_Log("picture: %dx%d", picture->w, picture->h);
  p.picture.reset(SDL_CreateTextureFromSurface(p.renderer.get(), picture.get()));
  if (!p.picture) Fail("SDL_CreateTextureFromSurface");

  // Both fonts are needed only while lines are rendered, so they close when Build returns; the
  // textures remain.
  FontPtr font(TTF_OpenFont("/probe/cjk.ttc", 26));
  if (!font) Fail("TTF_OpenFont");
  FontPtr small(TTF_OpenFont("/probe/cjk.ttc", 18));
  if (!small) Fail("TTF_OpenFont");
  AddLine(p, font.get(), "SDL2_ttf: 你好，世界 こんにちは 안녕하세요", {255, 230, 150, 255}, 16);
  AddLine(p, small.get(), ParseUser(), {180, 220, 255, 255}, 64);
  AddLine(p, small.get(), ParseXml(), {180, 255, 190, 255}, 96);
  AddLine(p, small.get(), "SDL2_image: the picture below; SDL2_mixer: MP3 ready", {220, 220, 220, 255}, 128);
#ifdef PROBE_CRYPTO
  AddLine(p, small.get(), UseCrypto(), {255, 190, 190, 255}, 160);
#endif
}

void Frame() {
  SDL_Renderer* r = probe->renderer.get();
  SDL_SetRenderDrawColor(r, 32, 48, 64, 255);
  SDL_RenderClear(r);
  for (const Line& line : probe->lines) SDL_RenderCopy(r, line.texture.get(), nullptr, &line.box);
  // Starts below the last text row, at 160, and ends at 346, inside the 360-pixel height. The
  // picture is scaled to this square whatever its own proportions.
  SDL_Rect at{16, 196, 150, 150};
  SDL_RenderCopy(r, probe->picture.get(), nullptr, &at);
  SDL_RenderPresent(r);
}

}  // namespace

int main() {
  // The page keeps running after main returns, so the probe lives as long as the page.
  probe = std::make_unique<Probe>();
  // A failure returns before the main loop is set, so Frame never runs on a half-built probe.
  try {
    Build(*probe);
  } catch (const std::exception& e) {
    SDL_Log("failed: %s", e.what());
    emscripten_run_script("document.title = 'probe: failed'");
    return 1;
  }
  SDL_Log("ok");
  emscripten_run_script("document.title = 'probe: ok'");
  // A rate of 0 lets the browser's animation frames drive Frame; the last 0 makes this call return
  // instead of simulating an endless loop.
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}
