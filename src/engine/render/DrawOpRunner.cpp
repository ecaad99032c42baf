/*
 * Turns recorded drawing calls into SDL renderer calls on whatever target is current. Run and
 * Clear both pass through SetClip, which remembers the clip it last set and skips SDL when the
 * next one is the same. That memory is good for one render target, so Reset must follow a change
 * of target before the next call is made.
 */
#include "render/DrawOpRunner.h"

#include <SDL.h>

namespace Engine {

void DrawOpRunner::SetClip(bool clipped, const PixelBox& clip) {
  // The boxes are compared only while clipping is on, so two unclipped calls match whatever their
  // boxes hold.
  if (_known && clipped == _clipped && (!clipped || clip == _clip)) return;
  _known = true;
  _clipped = clipped;
  _clip = clip;
  if (!clipped) {
    SDL_RenderSetClipRect(_renderer, nullptr);
    return;
  }
  const SDL_Rect r{clip.X, clip.Y, clip.W, clip.H};
  SDL_RenderSetClipRect(_renderer, &r);
}

void DrawOpRunner::Unclip() {
  SetClip(false, {});
}

void DrawOpRunner::Clear(const DrawOp::Look* first, int width, int height) {
  Unclip();
  if (first && PaintsWhole(*first, width, height)) return;
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
  SDL_RenderClear(_renderer);
}

void DrawOpRunner::Run(const DrawOp::Look& l) {
  SetClip(l.Clipped, l.Clip);
  const SDL_BlendMode blend = l.Blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
  const Color& c = l.Colour;
  switch (l.What) {
    case DrawOp::Kind::kCopy:
    case DrawOp::Kind::kCopyTurned: {
      // Blend mode and modulation stay on the texture between copies, so each copy sets them
      // again; otherwise it would take the colour of the last call that used the same texture.
      SDL_SetTextureBlendMode(l.Texture, blend);
      SDL_SetTextureColorMod(l.Texture, c.R, c.G, c.B);
      SDL_SetTextureAlphaMod(l.Texture, c.A);
      const SDL_Rect src{l.Source.X, l.Source.Y, l.Source.W, l.Source.H};
      const SDL_Rect* from = l.WholeSource ? nullptr : &src;
      if (l.What == DrawOp::Kind::kCopy) {
        const SDL_Rect dst{l.Dest.X, l.Dest.Y, l.Dest.W, l.Dest.H};
        SDL_RenderCopy(_renderer, l.Texture, from, &dst);
      } else {
        const SDL_FRect dst{l.DestF.X, l.DestF.Y, l.DestF.W, l.DestF.H};
        SDL_RenderCopyExF(_renderer, l.Texture, from, &dst, l.Degrees, nullptr,
                          l.Mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
      }
      break;
    }
    case DrawOp::Kind::kFill: {
      SDL_SetRenderDrawBlendMode(_renderer, blend);
      SDL_SetRenderDrawColor(_renderer, c.R, c.G, c.B, c.A);
      const SDL_FRect dst{l.DestF.X, l.DestF.Y, l.DestF.W, l.DestF.H};
      SDL_RenderFillRectF(_renderer, &dst);
      break;
    }
    case DrawOp::Kind::kFillTurned: {
      SDL_SetRenderDrawBlendMode(_renderer, blend);
      SDL_Vertex v[4];
      for (int i = 0; i < 4; ++i) v[i] = {{l.Corners[i].X, l.Corners[i].Y}, {c.R, c.G, c.B, c.A}, {0, 0}};
      // Two triangles, 0-1-2 and 0-2-3, share the diagonal from corner 0 to corner 2, so Corners
      // must go round the shape in order.
      const int indices[6] = {0, 1, 2, 0, 2, 3};
      SDL_RenderGeometry(_renderer, nullptr, v, 4, indices, 6);
      break;
    }
  }
}

}  // namespace Engine
