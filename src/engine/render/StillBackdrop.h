#pragma once

// Software rendering only: the part of a frame that held still, kept as one picture of the whole
// output, so that a frame copies it in one go and draws only what moved. On a battle screen that is
// the backgrounds, panels, player slots, labels and buttons while cards fly over them.
//
// A drawing call goes into the picture when its look has not changed for kQuietFrames frames and no
// call drawn before it that stays out touches its pixels. The picture is those calls made in their
// order on the cleared output. A later frame that makes every one of them again, unchanged and in the
// same order, with no call that stays out beneath any of them, copies the picture and then makes the
// calls that stay out, in their order. Calls on pixels apart can be made in either order, so the
// output is exactly that of making every call. A frame that does not fit remakes the picture from
// the calls quiet by then (a frame's work and one copy more); a picture that would hold too little
// is not made.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "render/DrawOp.h"
#include "render/DrawOpRunner.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace Engine {

class StillBackdrop {
 public:
  // Frames a call must look the same before it is kept: an animation that holds each of its frames
  // for a few is not kept and remade over and over.
  static constexpr uint64_t kQuietFrames = 15;
  // A picture not used for this many frames is let go.
  static constexpr uint64_t kIdleFrames = 300;

  struct Stats {
    size_t Calls = 0;     // the frame's drawing calls
    size_t FromKept = 0;  // of them, those the picture held
    bool Remade = false;  // the picture was made this frame
  };

  // pixelFormat: the output's (an SDL_PixelFormatEnum), so that the picture blends as the output
  // would. Calls are made through runner, which must outlive this object.
  StillBackdrop(SDL_Renderer* renderer, uint32_t pixelFormat, DrawOpRunner& runner);
  ~StillBackdrop();
  StillBackdrop(const StillBackdrop&) = delete;
  StillBackdrop& operator=(const StillBackdrop&) = delete;

  // Draws a frame's calls on the renderer's output of width x height pixels, cleared to black
  // first. Dates each call (ChangedAt) against the frame before, and keeps the calls: ops comes back
  // holding an earlier frame's, to be cleared and reused.
  void Draw(std::vector<DrawOp>& ops, int width, int height, uint64_t frame);
  // A texture is about to be destroyed: a picture made with it is no longer trusted (another texture
  // may be made at its address).
  void Forget(SDL_Texture* texture);
  const Stats& LastFrame() const { return _stats; }

 private:
  struct KeyHash {
    size_t operator()(const std::pair<const void*, int>& k) const {
      return std::hash<const void*>()(k.first) * 31 + static_cast<size_t>(k.second);
    }
  };

  // Which calls of a frame are made on the picture and which after it.
  struct Plan {
    std::vector<size_t> Take;
    std::vector<size_t> Rest;
    std::vector<PixelBox> RestBoxes;
    PixelBox RestBounds;
    int64_t TakenArea = 0;
    void Clear();
    // True when a call left out so far touches a pixel of box.
    bool UnderRest(const PixelBox& box) const;
    void Leave(size_t index, const PixelBox& bounds);
  };

  void Date(std::vector<DrawOp>& ops, uint64_t frame);
  bool FitsKept(const std::vector<DrawOp>& ops, Plan& plan) const;
  void Choose(const std::vector<DrawOp>& ops, uint64_t frame, Plan& plan) const;
  bool MoreToKeep(const std::vector<DrawOp>& ops, uint64_t frame);
  bool Remake(const std::vector<DrawOp>& ops, int width, int height);
  void CopyPictureAndRest(const std::vector<DrawOp>& ops);
  void Release();

  SDL_Renderer* _renderer;
  uint32_t _format;
  DrawOpRunner& _runner;
  SDL_Texture* _picture = nullptr;
  int _width = 0, _height = 0;
  uint64_t _usedAt = 0;
  // The calls the picture holds, in order; empty when there is no usable picture.
  std::vector<DrawOp> _kept;
  // The last frame's calls, for dating this frame's.
  std::vector<DrawOp> _previous;
  std::unordered_map<std::pair<const void*, int>, size_t, KeyHash> _previousAt;
  // This frame's plan, and one tried beside it.
  Plan _plan;
  Plan _trial;
  Stats _stats;
};

}  // namespace Engine
