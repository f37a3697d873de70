// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/sdl/notice.h"

#include <SDL.h>

#include <memory>
#include <string_view>

#include "host/sdl/strip.h"

namespace host {
namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 400;

// Pairs SDL_Quit with a successful SDL_Init on every way out of the function that holds it.
struct SdlSession {
  bool up = SDL_Init(SDL_INIT_VIDEO) == 0;
  ~SdlSession() {
    if (up) SDL_Quit();
  }
};

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// The paragraphs in the strip's font and colours, from the top of a window with no picture.
void Draw(SDL_Window* window, const std::vector<std::string>& paragraphs) {
  // The surface belongs to the window and is not freed here. It is fetched at each drawing because
  // a resize makes the old one invalid.
  SDL_Surface* screen = SDL_GetWindowSurface(window);
  if (screen == nullptr) return;
  // Drawn on a canvas of known format, since the window's own may differ; the blit converts.
  std::unique_ptr<SDL_Surface, SurfaceDeleter> canvas(
      SDL_CreateRGBSurfaceWithFormat(0, screen->w, screen->h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!canvas) return;
  SDL_FillRect(canvas.get(), nullptr, SDL_MapRGB(canvas->format, 0, 0, 0));
  const OverlayPlan plan = PlanParagraphs(screen->w, screen->h, paragraphs);
  if (plan.items.empty()) return;
  machine::PixelLayout layout;  // ARGB8888: red at 16, green at 8, blue at 0
  // Sets the alpha byte of each pixel drawn: SDL blends a surface that has alpha when blitting, so
  // with 0 there the text would not show.
  layout.fixed_bits = 0xFF000000u;
  auto* pixels = static_cast<uint8_t*>(canvas->pixels);
  // DrawOverlay writes from the plan's top left, not the canvas's: with a pitch of 3600, x 10 and
  // y 5 start at byte 5 * 3600 + 10 * 4 = 18040.
  DrawOverlay(plan, layout, pixels + plan.y * canvas->pitch + plan.x * 4, canvas->pitch);
  SDL_BlitSurface(canvas.get(), nullptr, screen, nullptr);
  SDL_UpdateWindowSurface(window);
}

}  // namespace

platform::Status ShowNotice(const std::string& title, const std::vector<std::string>& paragraphs,
                            const std::string& clipboard) {
  // Declared before the window, so destroyed after it: SDL must still be up when the window is
  // destroyed.
  SdlSession sdl;
  if (!sdl.up) return platform::Status::Failure(std::string("no display: ") + SDL_GetError());
  // Without a display SDL falls back to drivers that show nothing.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (driver == "offscreen" || driver == "dummy") return platform::Status::Failure("no display");
  std::unique_ptr<SDL_Window, WindowDeleter> window(
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                       kHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE));
  if (!window) return platform::Status::Failure(std::string("no window: ") + SDL_GetError());
  if (!clipboard.empty()) SDL_SetClipboardText(clipboard.c_str());
  Draw(window.get(), paragraphs);
  SDL_Event ev;
  // A return of 0 means that waiting failed, which also ends the notice.
  while (SDL_WaitEvent(&ev) != 0) {
    if (ev.type == SDL_QUIT || ev.type == SDL_KEYDOWN || ev.type == SDL_MOUSEBUTTONUP) break;
    if (ev.type == SDL_WINDOWEVENT && (ev.window.event == SDL_WINDOWEVENT_CLOSE)) break;
    // Redraws on any other window event, which covers a resize, with the paragraphs wrapped anew
    // to the new width, and a window uncovered again.
    if (ev.type == SDL_WINDOWEVENT) Draw(window.get(), paragraphs);
  }
  return platform::Status::Ok();
}

}  // namespace host
