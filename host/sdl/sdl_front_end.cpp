// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/sdl/sdl_front_end.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/sdl/window_layout.h"
#include "machine/picture_scale.h"
#include "machine/text_plane.h"

namespace host {

using machine::Area;
using machine::PicturePixel;
using machine::PictureRect;
using machine::PictureScaler;
using machine::PixelLayout;
using machine::Span;

namespace {

constexpr int kCellPixelsX = machine::kPlaneWidth / machine::kTextCols;
constexpr int kCellPixelsY = machine::kPlaneHeight / machine::kTextRows;
// The longest single wait handed to SDL; longer waits loop.
constexpr platform::Nanos kMaxWaitNanos = 60'000 * platform::kNanosPerMilli;

// The owners of the overlay's items, as SdlFrontEnd keeps them.
constexpr size_t kMessagesOwner = 0;
constexpr size_t kShareOwner = 1;

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

// Holds SDL's video subsystem for as long as it lives (SDL counts these).
class VideoSubsystem {
 public:
  VideoSubsystem() : ok_(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
  ~VideoSubsystem() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  VideoSubsystem(const VideoSubsystem&) = delete;
  VideoSubsystem& operator=(const VideoSubsystem&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// SDL turns SIGINT and SIGTERM into SDL_QUIT. A hang-up (the terminal the program was
// started from has closed) ends the program in just the same way: while it is held, SIGHUP
// is passed on as SIGTERM. A hang-up that was ignored at start-up (nohup) stays ignored, as
// SDL leaves alone a SIGINT or SIGTERM that somebody else already handles.
class HangUpAsTerminate {
 public:
  HangUpAsTerminate() {
    struct sigaction current {};
    if (sigaction(SIGHUP, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL) {
      return;
    }
    struct sigaction action {};
    action.sa_handler = PassOn;
    if (sigemptyset(&action.sa_mask) != 0) return;
    installed_ = sigaction(SIGHUP, &action, &previous_) == 0;
  }
  ~HangUpAsTerminate() {
    // Putting back what was there cannot fail for an action sigaction() itself gave.
    if (installed_) (void)sigaction(SIGHUP, &previous_, nullptr);
  }
  HangUpAsTerminate(const HangUpAsTerminate&) = delete;
  HangUpAsTerminate& operator=(const HangUpAsTerminate&) = delete;

 private:
  // raise() is safe in a signal handler; SDL's own handler (or, without it, the default
  // action) then deals with SIGTERM.
  static void PassOn(int) {
    const int saved_errno = errno;
    (void)std::raise(SIGTERM);
    errno = saved_errno;
  }

  struct sigaction previous_ {};
  bool installed_ = false;
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Whether the SDL_VIDEODRIVER hint (a comma-separated list) names `driver`.
bool Requested(const std::string& driver) {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (hint == nullptr) return false;
  const std::string list = Lower(hint);
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    if (list.substr(start, comma - start) == driver) return true;
    start = comma + 1;
  }
  return false;
}

// The window's first size: the picture with the strip under it within 90 % of the screen's
// usable area (the desktop less its panels), host/sdl/window_layout.h; twice the picture's
// size with the strip when SDL cannot say.
std::pair<int, int> AutomaticSize() {
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) {
    return WindowForPicture(2 * machine::kPlaneWidth, 2 * machine::kPlaneHeight);
  }
  return FirstWindowSize(bounds.w, bounds.h);
}

// Where red, green and blue lie in a 32-bit pixel format with 8 bits each; nothing for
// any other format.
std::optional<PixelLayout> LayoutOf(Uint32 format) {
  int bits = 0;
  Uint32 red = 0, green = 0, blue = 0, alpha = 0;
  if (SDL_BYTESPERPIXEL(format) != 4 || SDL_ISPIXELFORMAT_FOURCC(format) ||
      SDL_PixelFormatEnumToMasks(format, &bits, &red, &green, &blue, &alpha) != SDL_TRUE) {
    return std::nullopt;
  }
  PixelLayout layout;
  int* shifts[] = {&layout.red_shift, &layout.green_shift, &layout.blue_shift};
  const Uint32 masks[] = {red, green, blue};
  for (int i = 0; i < 3; ++i) {
    const int shift = std::countr_zero(masks[i]);
    if (shift % 8 != 0 || masks[i] != Uint32{0xFF} << shift) return std::nullopt;
    *shifts[i] = shift;
  }
  layout.fixed_bits = alpha;
  return layout;
}

std::string SdlError(const char* what) {
  return std::string(what) + ": " + SDL_GetError();
}

std::optional<machine::Key> NamedKey(SDL_Keycode code) {
  switch (code) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return machine::Key::kEnter;
    case SDLK_TAB:
      return machine::Key::kTab;
    case SDLK_SPACE:
      return machine::Key::kSpace;
    case SDLK_ESCAPE:
      return machine::Key::kEscape;
    case SDLK_BACKSPACE:
      return machine::Key::kBackspace;
    case SDLK_DELETE:
      return machine::Key::kDelete;
    case SDLK_LEFT:
      return machine::Key::kLeft;
    case SDLK_RIGHT:
      return machine::Key::kRight;
    case SDLK_UP:
      return machine::Key::kUp;
    case SDLK_DOWN:
      return machine::Key::kDown;
    case SDLK_HOME:
      return machine::Key::kHome;
    case SDLK_END:
      return machine::Key::kEnd;
    case SDLK_F11:
      return machine::Key::kF11;
    case SDLK_F9:
      return machine::Key::kF9;
    case SDLK_F12:
      return machine::Key::kF12;
    default:
      return std::nullopt;
  }
}

}  // namespace

struct SdlFrontEnd::Sdl {
  VideoSubsystem video;  // installs SDL's SIGINT and SIGTERM handlers
  HangUpAsTerminate hang_up;
  std::unique_ptr<SDL_Window, WindowDeleter> window;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
  // The software renderer draws into the window's own pixels, which keep what was drawn:
  // there a present touches only what changed. Other renderers redraw every frame whole.
  bool keeps_drawing = false;
  // The picture at its size in the window, in `format`, and what scales frames into it.
  std::unique_ptr<SDL_Texture, TextureDeleter> texture;
  std::unique_ptr<PictureScaler> scaler;
  WindowLayout place;  // the picture's and the strip's
  PictureRect picture;
  int output_width = -1;
  int output_height = -1;
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  PixelLayout layout;
  bool texture_current = false;  // holds the last frame
  bool drawn = false;            // the window shows the texture and black bars
  std::vector<Area> changes;     // the frame pixels a present changes ...
  std::vector<Area> areas;       // ... and the picture pixels they reach
  std::vector<SDL_Rect> rects;   // those in the window
  // The overlay's items placed for the current output, and their pixels.
  OverlayPlan overlay;
  std::unique_ptr<SDL_Texture, TextureDeleter> overlay_texture;
  bool overlay_current = false;  // plan and texture follow the items and the output
};

platform::Result<std::unique_ptr<SdlFrontEnd>> SdlFrontEnd::Create(platform::Clock& clock,
                                                                   const SdlOptions& options) {
  // Closing the window is a request the program answers; it must not become SDL_QUIT.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The picture is scaled here, once per change and only where it changed, so drawing needs
  // no graphics card: SDL's software renderer copies the picture into the window's own
  // framebuffer for far less than an OpenGL driver costs to wake up, and much less again
  // where OpenGL itself runs in software (a remote desktop, a virtual machine). Set as
  // defaults, so SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the environment
  // still choose otherwise.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  auto sdl = std::make_unique<Sdl>();
  if (!sdl->video.ok()) {
    return platform::Status::Failure(SdlError("cannot start SDL video"));
  }
  const auto [width, height] = options.scale > 0
                                   ? WindowForPicture(machine::kPlaneWidth * options.scale,
                                                      machine::kPlaneHeight * options.scale)
                                   : AutomaticSize();
  const Uint32 flags = SDL_WINDOW_RESIZABLE;
  sdl->window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, width, height, flags));
  if (!sdl->window) {
    return platform::Status::Failure(SdlError("cannot open the window"));
  }
  // Small enough for any screen, large enough for the picture at its own size.
  const auto [least_w, least_h] = WindowForPicture(machine::kPlaneWidth, machine::kPlaneHeight);
  SDL_SetWindowMinimumSize(sdl->window.get(), least_w, least_h);
  sdl->renderer.reset(SDL_CreateRenderer(sdl->window.get(), -1, 0));
  if (!sdl->renderer) {
    sdl->renderer.reset(SDL_CreateRenderer(sdl->window.get(), -1, SDL_RENDERER_SOFTWARE));
  }
  if (!sdl->renderer) {
    return platform::Status::Failure(SdlError("cannot create a renderer"));
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(sdl->renderer.get(), &info) != 0) {
    return platform::Status::Failure(SdlError("cannot ask the renderer what it is"));
  }
  sdl->keeps_drawing = std::string_view(info.name) == "software";
  // The window's own pixel format spares a conversion on every copy to it.
  const Uint32 window_format = SDL_GetWindowPixelFormat(sdl->window.get());
  if (LayoutOf(window_format)) sdl->format = window_format;
  sdl->layout = *LayoutOf(sdl->format);
  SDL_StartTextInput();
  std::unique_ptr<SdlFrontEnd> front_end(new SdlFrontEnd(clock, std::move(sdl)));
  // Switched to once the window is there, as F11 does, so that it works the same way also
  // without a window manager.
  if (options.full_screen) {
    if (const platform::Status status = front_end->ToggleFullScreen(); !status.ok()) {
      std::fprintf(stderr, "ondokei: %s\n", status.error.c_str());
    }
  }
  return front_end;
}

SdlFrontEnd::SdlFrontEnd(platform::Clock& clock, std::unique_ptr<Sdl> sdl)
    : clock_(clock), sdl_(std::move(sdl)), last_frame_(std::make_unique<machine::RgbFrame>()) {
  const char* driver = SDL_GetCurrentVideoDriver();
  driver_ = driver != nullptr ? Lower(driver) : "";
  invisible_ = (driver_ == "offscreen" || driver_ == "dummy") && !Requested(driver_);
  Redraw();
}

SdlFrontEnd::~SdlFrontEnd() {
  SDL_StopTextInput();
}

std::optional<machine::InputEvent> SdlFrontEnd::WaitEvent(platform::Nanos deadline) {
  SDL_Event event;
  for (;;) {
    while (SDL_PollEvent(&event) == 1) {
      if (std::optional<machine::InputEvent> input = Translate(&event)) return input;
    }
    const platform::Nanos left = deadline - clock_.Now();
    if (left <= 0) return std::nullopt;
    // Rounded up, so the wait never ends before the deadline.
    const platform::Nanos wait = std::min(left, kMaxWaitNanos);
    const int millis =
        static_cast<int>((wait + platform::kNanosPerMilli - 1) / platform::kNanosPerMilli);
    if (SDL_WaitEventTimeout(&event, millis) == 1) {
      if (std::optional<machine::InputEvent> input = Translate(&event)) return input;
    }
  }
}

std::optional<machine::InputEvent> SdlFrontEnd::Translate(const void* sdl_event) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdl_event);
  machine::InputEvent input;
  switch (e.type) {
    case SDL_QUIT:
      input.kind = machine::InputEvent::Kind::kTerminate;
      return input;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          input.kind = machine::InputEvent::Kind::kCloseRequest;
          return input;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          Redraw();
          return std::nullopt;
        default:
          return std::nullopt;
      }
    case SDL_KEYDOWN: {
      drop_next_text_ = false;
      const SDL_Keycode code = e.key.keysym.sym;
      // The key that takes the share's code away is the window's own; what it would type
      // goes with it. The host's keys and the modifiers alone take nothing away.
      const bool host_key = code == SDLK_F9 || code == SDLK_F11 || code == SDLK_F12;
      const bool modifier = code == SDLK_LSHIFT || code == SDLK_RSHIFT || code == SDLK_LCTRL ||
                            code == SDLK_RCTRL || code == SDLK_LALT || code == SDLK_RALT ||
                            code == SDLK_LGUI || code == SDLK_RGUI;
      if (!host_key && !modifier && e.key.repeat == 0 && TakeAwayAtInput()) {
        drop_next_text_ = true;
        return std::nullopt;
      }
      const Uint16 mod = e.key.keysym.mod;
      input.kind = machine::InputEvent::Kind::kKey;
      input.repeat = e.key.repeat != 0;
      input.shift = (mod & KMOD_SHIFT) != 0;
      input.alt = (mod & KMOD_ALT) != 0;
      input.ctrl = (mod & KMOD_CTRL) != 0;
      // SDL sends what the chord types as a separate text event; with Alt or Ctrl held the
      // key is a command, so its text is dropped.
      drop_next_text_ = input.alt || input.ctrl;
      if (const std::optional<machine::Key> key = NamedKey(code)) {
        input.key = *key;
        return input;
      }
      if ((code >= SDLK_a && code <= SDLK_z) || (code >= SDLK_0 && code <= SDLK_9)) {
        input.key = machine::Key::kCharacter;
        input.ch = static_cast<char>(code);
        return input;
      }
      return std::nullopt;  // comes as text, if it types anything
    }
    case SDL_TEXTINPUT:
      if (drop_next_text_) {
        drop_next_text_ = false;
        return std::nullopt;
      }
      input.kind = machine::InputEvent::Kind::kText;
      input.text = e.text.text;
      return input;
    case SDL_DROPFILE:
      // SDL hands over the path; it is ours to free.
      if (e.drop.file == nullptr) return std::nullopt;
      input.kind = machine::InputEvent::Kind::kDropFile;
      input.text = e.drop.file;
      SDL_free(e.drop.file);
      return input;
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      // Window coordinates to the renderer's pixels (more of them on a high-density
      // screen), then to the picture's.
      int window_w = 0, window_h = 0;
      SDL_GetWindowSize(sdl_->window.get(), &window_w, &window_h);
      if (!FitToOutput() || window_w <= 0 || window_h <= 0) return std::nullopt;
      const int x = static_cast<int>(int64_t{e.button.x} * sdl_->output_width / window_w);
      const int y = static_cast<int>(int64_t{e.button.y} * sdl_->output_height / window_h);
      // The items as they are now, also when no draw has planned them since they changed.
      if (!sdl_->overlay_current) RenderOverlay();
      // A click on the strip or on what stands over the picture goes no further.
      if (const std::optional<OverlayHit> hit = OverlayHitAt(sdl_->overlay, x, y)) {
        return Answer(*hit);
      }
      // Anywhere else, what was opened closes first, and the click goes no further: it
      // was meant for what the opened part covered, or to close it.
      if (opened_.kind != Opened::Kind::kNone) {
        opened_ = {};
        sdl_->overlay_current = false;
        Redraw();
        return std::nullopt;
      }
      if (TakeAwayAtInput()) return std::nullopt;
      const std::optional<std::pair<int, int>> at = PicturePixel(sdl_->picture, x, y);
      if (!at) return std::nullopt;
      input.kind = machine::InputEvent::Kind::kMouseDown;
      input.col = at->first / kCellPixelsX;
      input.row = at->second / kCellPixelsY;
      return input;
    }
    default:
      return std::nullopt;
  }
}

std::optional<machine::InputEvent> SdlFrontEnd::Answer(const OverlayHit& hit) {
  using Kind = OverlayHit::Kind;
  switch (hit.kind) {
    case Kind::kNothing:
      return std::nullopt;
    case Kind::kDismiss: {
      // The voice decides; the line goes when it hands a list without it.
      machine::InputEvent input;
      input.kind = machine::InputEvent::Kind::kDismissMessage;
      input.id = hit.id;
      return input;
    }
    case Kind::kOpen:
      opened_ = opened_ == Opened{Opened::Kind::kMessage, hit.id}
                    ? Opened{}
                    : Opened{Opened::Kind::kMessage, hit.id};
      break;
    case Kind::kList:
      opened_ = opened_.kind == Opened::Kind::kList ? Opened{} : Opened{Opened::Kind::kList, 0};
      break;
    case Kind::kShare:
      if (hit.index < share_shown_.size())
        overlay_[kShareOwner][share_shown_[hit.index]].gone = true;
      break;
  }
  sdl_->overlay_current = false;
  Redraw();
  return std::nullopt;
}

void SdlFrontEnd::Present(const machine::RgbFrame& frame) {
  PresentChanged(frame, machine::ChangedRows().set());
}

void SdlFrontEnd::PresentChanged(const machine::RgbFrame& frame,
                                 const machine::ChangedRows& changed) {
  // A reading changes a few cells and a narrow band of the gauge, and only those are
  // converted, scaled and copied to the window.
  machine::TakeChanges(frame, changed, *last_frame_, sdl_->changes);
  Show(sdl_->changes, false);
}

bool SdlFrontEnd::FitToOutput() {
  Sdl& s = *sdl_;
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(s.renderer.get(), &width, &height) != 0) return false;
  if (width == s.output_width && height == s.output_height) return true;
  s.output_width = width;
  s.output_height = height;
  s.place = LayOutWindow(width, height);
  s.picture = s.place.picture;
  s.texture.reset();
  s.scaler.reset();
  s.texture_current = false;
  s.drawn = false;
  s.overlay_current = false;
  if (s.picture.w == 0) return true;  // too small to show anything: all black
  s.texture.reset(SDL_CreateTexture(s.renderer.get(), s.format, SDL_TEXTUREACCESS_STREAMING,
                                    s.picture.w, s.picture.h));
  if (!s.texture || SDL_SetTextureBlendMode(s.texture.get(), SDL_BLENDMODE_NONE) != 0) {
    std::fprintf(stderr, "ondokei: %s\n", SdlError("cannot create the screen texture").c_str());
    s.texture.reset();
    s.output_width = -1;  // tried again at the next draw
    return false;
  }
  s.scaler = std::make_unique<PictureScaler>(s.picture.w, s.picture.h, s.layout);
  return true;
}

void SdlFrontEnd::Show(const std::vector<Area>& changes, bool whole) {
  Sdl& s = *sdl_;
  SDL_Renderer* renderer = s.renderer.get();
  // Failures here only lose one frame; the next expose or present draws again.
  if (!FitToOutput()) return;
  whole = whole || !s.drawn || !s.keeps_drawing;
  s.areas.clear();
  if (s.scaler) {
    if (!s.texture_current) {
      s.areas.push_back({{0, s.picture.w}, {0, s.picture.h}});
    } else {
      for (const Area& change : changes) {
        const Area area = s.scaler->AreaOf(change);
        if (!area.empty()) s.areas.push_back(area);
      }
    }
    for (const Area& area : s.areas) {
      const SDL_Rect rect{area.x.first, area.y.first, area.x.end - area.x.first,
                          area.y.end - area.y.first};
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(s.texture.get(), &rect, &pixels, &pitch) != 0) return;
      s.scaler->Scale(*last_frame_, area, static_cast<uint8_t*>(pixels), pitch);
      SDL_UnlockTexture(s.texture.get());
    }
    s.texture_current = true;
  }
  if (!s.overlay_current) {
    RenderOverlay();
    whole = true;
  }
  if (whole) {
    // The whole window: black, the picture over it, the overlay over that.
    const SDL_Rect picture{s.picture.x, s.picture.y, s.picture.w, s.picture.h};
    if (SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) != 0 || SDL_RenderClear(renderer) != 0 ||
        (s.texture && SDL_RenderCopy(renderer, s.texture.get(), nullptr, &picture) != 0) ||
        !CopyOverlay(nullptr)) {
      return;
    }
    SDL_RenderPresent(renderer);
    s.drawn = true;
    return;
  }
  if (s.areas.empty()) return;
  // Only the changed pixels, copied into the window's own and handed to the display.
  s.rects.clear();
  for (const Area& area : s.areas) {
    const SDL_Rect from{area.x.first, area.y.first, area.x.end - area.x.first,
                        area.y.end - area.y.first};
    const SDL_Rect to{s.picture.x + from.x, s.picture.y + from.y, from.w, from.h};
    if (SDL_RenderCopy(renderer, s.texture.get(), &from, &to) != 0) {
      s.drawn = false;
      return;
    }
    s.rects.push_back(to);
  }
  // The overlay stays over what changed under it.
  for (const SDL_Rect& rect : s.rects) {
    if (!CopyOverlay(&rect)) {
      s.drawn = false;
      return;
    }
  }
  if (SDL_RenderFlush(renderer) != 0 ||
      SDL_UpdateWindowSurfaceRects(s.window.get(), s.rects.data(),
                                   static_cast<int>(s.rects.size())) != 0) {
    SDL_RenderPresent(renderer);
  }
}

void SdlFrontEnd::Redraw() {
  Show({}, true);
}

void SdlFrontEnd::ShowOverlay(machine::OverlayOwner owner,
                              const std::vector<machine::OverlayItem>& items) {
  std::vector<OverlayEntry>& entries =
      overlay_[owner == machine::OverlayOwner::kShare ? kShareOwner : kMessagesOwner];
  std::vector<OverlayEntry> next;
  next.reserve(items.size());
  for (const machine::OverlayItem& item : items) {
    OverlayEntry entry{item, false};
    for (const OverlayEntry& old : entries) {
      if (old.item.id == item.id) entry.gone = old.gone;
    }
    next.push_back(std::move(entry));
  }
  entries = std::move(next);
  if (owner == machine::OverlayOwner::kMessages) {
    // What was opened closes with its message, or when nothing is counted any more.
    const bool stands = std::any_of(items.begin(), items.end(),
                                    [&](const auto& item) { return item.id == opened_.id; });
    if ((opened_.kind == Opened::Kind::kMessage && !stands) ||
        (opened_.kind == Opened::Kind::kList && items.size() <= kStripRows)) {
      opened_ = {};
    }
  }
  sdl_->overlay_current = false;
  Redraw();
}

bool SdlFrontEnd::TakeAwayAtInput() {
  bool taken = false;
  for (auto& entries : overlay_) {
    for (OverlayEntry& entry : entries) {
      if (!entry.gone && entry.item.goes_at_input) {
        entry.gone = true;
        taken = true;
      }
    }
  }
  if (taken) {
    sdl_->overlay_current = false;
    Redraw();
  }
  return taken;
}

bool SdlFrontEnd::CopyOverlay(const void* clip_rect) {
  Sdl& s = *sdl_;
  if (!s.overlay_texture) return true;
  const auto* clip = static_cast<const SDL_Rect*>(clip_rect);
  for (const PlacedItem& item : s.overlay.items) {
    SDL_Rect to{item.x, item.y, item.w, std::min(item.h, s.overlay.y + s.overlay.h - item.y)};
    if (clip != nullptr && SDL_IntersectRect(clip, &to, &to) != SDL_TRUE) continue;
    const SDL_Rect from{to.x - s.overlay.x, to.y - s.overlay.y, to.w, to.h};
    if (SDL_RenderCopy(s.renderer.get(), s.overlay_texture.get(), &from, &to) != 0) return false;
  }
  return true;
}

void SdlFrontEnd::RenderOverlay() {
  Sdl& s = *sdl_;
  s.overlay_current = true;
  s.overlay_texture.reset();
  std::vector<const machine::OverlayItem*> messages;
  for (const OverlayEntry& entry : overlay_[kMessagesOwner]) messages.push_back(&entry.item);
  std::vector<const machine::OverlayItem*> share;
  share_shown_.clear();
  for (size_t i = 0; i < overlay_[kShareOwner].size(); ++i) {
    if (overlay_[kShareOwner][i].gone) continue;
    share.push_back(&overlay_[kShareOwner][i].item);
    share_shown_.push_back(i);
  }
  s.overlay = PlanOverlay(s.place, s.output_width, s.output_height, messages, share, opened_);
  if (s.overlay.w <= 0 || s.overlay.h <= 0) return;
  s.overlay_texture.reset(SDL_CreateTexture(s.renderer.get(), s.format, SDL_TEXTUREACCESS_STREAMING,
                                            s.overlay.w, s.overlay.h));
  void* pixels = nullptr;
  int pitch = 0;
  if (!s.overlay_texture ||
      SDL_SetTextureBlendMode(s.overlay_texture.get(), SDL_BLENDMODE_NONE) != 0 ||
      SDL_LockTexture(s.overlay_texture.get(), nullptr, &pixels, &pitch) != 0) {
    s.overlay_texture.reset();
    return;
  }
  // Only the items' own rectangles are copied to the window.
  std::memset(pixels, 0, static_cast<size_t>(pitch) * static_cast<size_t>(s.overlay.h));
  DrawOverlay(s.overlay, s.layout, static_cast<uint8_t*>(pixels), pitch);
  SDL_UnlockTexture(s.overlay_texture.get());
}

platform::Status SdlFrontEnd::ToggleFullScreen() {
  SDL_Window* window = sdl_->window.get();
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  // Full screen asks the window manager. Without one (a bare X server, a kiosk: the window
  // has no frame) nothing would move the window, so it is placed over the whole screen
  // first, and put back afterwards.
  if (!full) {
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool framed = SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
                        top + left + bottom + right > 0;
    SDL_Rect screen;
    const int display = SDL_GetWindowDisplayIndex(window);
    placed_ = !framed && display >= 0 && SDL_GetDisplayBounds(display, &screen) == 0;
    if (placed_) {
      SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
      SDL_SetWindowPosition(window, screen.x, screen.y);
      SDL_SetWindowSize(window, screen.w, screen.h);
    }
  }
  const bool switched =
      SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  const std::string error = switched ? "" : SdlError("cannot switch full screen");
  if (full && placed_) {
    SDL_SetWindowSize(window, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    placed_ = false;
  }
  // Each redraw reads the renderer's output size anew and draws everything.
  Redraw();
  return switched ? platform::Status::Ok() : platform::Status::Failure(error);
}

}  // namespace host
