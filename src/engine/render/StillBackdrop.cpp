/*
 * Draws a frame by copying a kept picture of its quiet calls and then making the remaining ones.
 * Draw first dates every call against the previous frame, then tests whether the kept picture
 * still fits. If it does not, or if more calls could now be kept, it plans a new picture and
 * remakes it when enough area would be saved. Failing that, it makes every call directly. Take and
 * Rest in the plan are indices into this frame's ops, so a plan is valid only for the frame it was
 * made for.
 */
#include "render/StillBackdrop.h"

#include <SDL.h>

namespace Engine {

void StillBackdrop::Plan::Clear() {
  Take.clear();
  Rest.clear();
  RestBoxes.clear();
  RestBounds = {};
  TakenArea = 0;
}

bool StillBackdrop::Plan::UnderRest(const PixelBox& box) const {
  // The joined bounds give a quick no before each box is tested.
  if (!RestBounds.Overlaps(box)) return false;
  for (const PixelBox& b : RestBoxes)
    if (b.Overlaps(box)) return true;
  return false;
}

void StillBackdrop::Plan::Leave(size_t index, const PixelBox& bounds) {
  Rest.push_back(index);
  // A call with empty bounds is still made, but it cannot hold back a later one.
  if (bounds.Empty()) return;
  RestBoxes.push_back(bounds);
  RestBounds = RestBounds.Joined(bounds);
}

StillBackdrop::StillBackdrop(SDL_Renderer* renderer, uint32_t pixelFormat, DrawOpRunner& runner)
    : _renderer(renderer), _format(pixelFormat), _runner(runner) {}

StillBackdrop::~StillBackdrop() {
  Release();
}

void StillBackdrop::Release() {
  if (_picture) SDL_DestroyTexture(_picture);
  _picture = nullptr;
  _kept.clear();
}

void StillBackdrop::Forget(SDL_Texture* texture) {
  for (const DrawOp& op : _kept)
    if (op.Is.Texture == texture) {
      // Clearing the list is enough: Draw does not use the picture while it is empty, and the
      // texture itself can be reused by Remake.
      _kept.clear();
      return;
    }
}

// Calls usually come in the order of the frame before, so each is first looked for just after the
// last one found; only a call that moved (a widget added or removed before it) is looked up.
void StillBackdrop::Date(std::vector<DrawOp>& ops, uint64_t frame) {
  size_t next = 0;
  bool indexed = false;
  for (DrawOp& op : ops) {
    const DrawOp* before = nullptr;
    if (next < _previous.size() && _previous[next].Owner == op.Owner && _previous[next].Index == op.Index) {
      before = &_previous[next++];
    } else {
      // The index is built at most once a frame, at the first call found out of place. With A, B
      // before and N, A, B now, N is looked up and not found, next stays at 0, and A and B match
      // directly again.
      if (!indexed) {
        _previousAt.clear();
        for (size_t i = 0; i < _previous.size(); ++i)
          _previousAt[{_previous[i].Owner, _previous[i].Index}] = i;
        indexed = true;
      }
      if (auto it = _previousAt.find({op.Owner, op.Index}); it != _previousAt.end()) {
        before = &_previous[it->second];
        next = it->second + 1;
      }
    }
    // A new or altered call is dated to this frame, so its quiet time starts over.
    op.ChangedAt = before && before->Is == op.Is ? before->ChangedAt : frame;
  }
}

bool StillBackdrop::FitsKept(const std::vector<DrawOp>& ops, Plan& plan) const {
  plan.Clear();
  size_t next = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (next < _kept.size() && ops[i].Is == _kept[next].Is) {
      // Something drawn beneath it now would end up above it.
      if (plan.UnderRest(ops[i].Bounds)) return false;
      plan.Take.push_back(i);
      ++next;
    } else {
      plan.Leave(i, ops[i].Bounds);
    }
  }
  // Every kept call must have been met in order. With A, B, C kept and A, C drawn, C is compared
  // with B and left out, next stops at 1 and the picture does not fit.
  return next == _kept.size();
}

void StillBackdrop::Choose(const std::vector<DrawOp>& ops, uint64_t frame, Plan& plan) const {
  plan.Clear();
  for (size_t i = 0; i < ops.size(); ++i) {
    const DrawOp& op = ops[i];
    // A call last changed at frame 100 can be taken from frame 115 on. The subtraction is
    // unsigned, so frame numbers must not go backwards.
    if (frame - op.ChangedAt >= kQuietFrames && !plan.UnderRest(op.Bounds)) {
      plan.Take.push_back(i);
      plan.TakenArea += op.Bounds.Area();
    } else {
      plan.Leave(i, op.Bounds);
    }
  }
}

// A call left out of the picture when it was moving may have come to rest since.
bool StillBackdrop::MoreToKeep(const std::vector<DrawOp>& ops, uint64_t frame) {
  bool quietOutside = false;
  for (size_t i : _plan.Rest) quietOutside = quietOutside || frame - ops[i].ChangedAt >= kQuietFrames;
  // Spares the trial plan when no call left out has been quiet long enough to join.
  if (!quietOutside) return false;
  Choose(ops, frame, _trial);
  return _trial.Take.size() > _plan.Take.size();
}

bool StillBackdrop::Remake(const std::vector<DrawOp>& ops, int width, int height) {
  // Cleared before anything can fail, so a false return leaves no list claiming a picture that was
  // not made.
  _kept.clear();
  if (!_picture || _width != width || _height != height) {
    Release();
    _picture = SDL_CreateTexture(_renderer, _format, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!_picture) return false;
    SDL_SetTextureBlendMode(_picture, SDL_BLENDMODE_NONE);
    _width = width;
    _height = height;
  }
  SDL_Texture* output = SDL_GetRenderTarget(_renderer);
  // SDL gives the output back the clip it had when the target changed: none.
  _runner.Unclip();
  if (SDL_SetRenderTarget(_renderer, _picture) != 0) return false;
  // The clip remembered for the output says nothing about the picture's own, and the same holds on
  // the way back.
  _runner.Reset();
  _runner.Clear(_plan.Take.empty() ? nullptr : &ops[_plan.Take.front()].Is, width, height);
  for (size_t i : _plan.Take) _runner.Run(ops[i].Is);
  _runner.Unclip();
  SDL_SetRenderTarget(_renderer, output);
  _runner.Reset();
  _kept.reserve(_plan.Take.size());
  for (size_t i : _plan.Take) _kept.push_back(ops[i]);
  return true;
}

void StillBackdrop::CopyPictureAndRest(const std::vector<DrawOp>& ops) {
  // A clip left on would cut the copy. The picture covers the whole output and is not blended, so
  // no clear is needed before it.
  _runner.Unclip();
  SDL_RenderCopy(_renderer, _picture, nullptr, nullptr);
  for (size_t i : _plan.Rest) _runner.Run(ops[i].Is);
}

void StillBackdrop::Draw(std::vector<DrawOp>& ops, int width, int height, uint64_t frame) {
  Date(ops, frame);
  _stats = {ops.size(), 0, false};
  if (_width != width || _height != height) _kept.clear();
  // The order matters: MoreToKeep reads the plan that FitsKept has just filled.
  bool use = !_kept.empty() && FitsKept(ops, _plan) && !MoreToKeep(ops, frame);
  if (!use) {
    Choose(ops, frame, _plan);
    // A picture must save more than the copy of it costs.
    use = 2 * _plan.TakenArea >= static_cast<int64_t>(width) * height && Remake(ops, width, height);
    _stats.Remade = use;
  }
  if (use) {
    CopyPictureAndRest(ops);
    _stats.FromKept = _plan.Take.size();
    _usedAt = frame;
  } else {
    _kept.clear();
    _runner.Clear(ops.empty() ? nullptr : &ops.front().Is, width, height);
    for (const DrawOp& op : ops) _runner.Run(op.Is);
    if (_picture && frame - _usedAt > kIdleFrames) Release();
  }
  // Comes last because the steps above read ops, and the plan's indices refer to it.
  _previous.swap(ops);
}

}  // namespace Engine
