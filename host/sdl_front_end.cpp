#include "host/sdl_front_end.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string_view>

#include "platform/text_plane.h"

namespace host {

namespace {

constexpr int kCellPixelsX = platform::kPlaneWidth / platform::kTextCols;
constexpr int kCellPixelsY = platform::kPlaneHeight / platform::kTextRows;
// The longest single wait handed to SDL; longer waits loop.
constexpr platform::Nanos kMaxWaitNanos = 60'000 * platform::kNanosPerMilli;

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

int AutomaticScale() {
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return 2;
  // Leave room for the window's frame.
  const int scale = std::min((bounds.w - 32) / platform::kPlaneWidth, (bounds.h - 64) / platform::kPlaneHeight);
  return std::max(1, scale);
}

std::string SdlError(const char* what) {
  return std::string(what) + ": " + SDL_GetError();
}

std::optional<platform::Key> NamedKey(SDL_Keycode code) {
  switch (code) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return platform::Key::kEnter;
    case SDLK_TAB:
      return platform::Key::kTab;
    case SDLK_SPACE:
      return platform::Key::kSpace;
    case SDLK_ESCAPE:
      return platform::Key::kEscape;
    case SDLK_BACKSPACE:
      return platform::Key::kBackspace;
    case SDLK_DELETE:
      return platform::Key::kDelete;
    case SDLK_LEFT:
      return platform::Key::kLeft;
    case SDLK_RIGHT:
      return platform::Key::kRight;
    case SDLK_UP:
      return platform::Key::kUp;
    case SDLK_DOWN:
      return platform::Key::kDown;
    case SDLK_HOME:
      return platform::Key::kHome;
    case SDLK_END:
      return platform::Key::kEnd;
    case SDLK_F11:
      return platform::Key::kF11;
    case SDLK_F12:
      return platform::Key::kF12;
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
  std::unique_ptr<SDL_Texture, TextureDeleter> texture;
};

std::unique_ptr<SdlFrontEnd> SdlFrontEnd::Create(platform::Clock& clock, const SdlOptions& options,
                                                 std::string& error) {
  // Closing the window is a request the program answers; it must not become SDL_QUIT.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // A 640 x 400 picture scaled by a whole number needs no graphics card: SDL's software
  // renderer blits it into the window's own framebuffer for far less than an OpenGL
  // driver costs to wake up, and much less again where OpenGL itself runs in software (a
  // remote desktop, a virtual machine). Set as defaults, so SDL_RENDER_DRIVER and
  // SDL_FRAMEBUFFER_ACCELERATION in the environment still choose otherwise.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  auto sdl = std::make_unique<Sdl>();
  if (!sdl->video.ok()) {
    error = SdlError("cannot start SDL video");
    return nullptr;
  }
  const int scale = options.scale > 0 ? options.scale : AutomaticScale();
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (options.full_screen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  sdl->window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, platform::kPlaneWidth * scale,
                                     platform::kPlaneHeight * scale, flags));
  if (!sdl->window) {
    error = SdlError("cannot open the window");
    return nullptr;
  }
  SDL_SetWindowMinimumSize(sdl->window.get(), platform::kPlaneWidth, platform::kPlaneHeight);
  sdl->renderer.reset(SDL_CreateRenderer(sdl->window.get(), -1, 0));
  if (!sdl->renderer) {
    sdl->renderer.reset(SDL_CreateRenderer(sdl->window.get(), -1, SDL_RENDERER_SOFTWARE));
  }
  if (!sdl->renderer) {
    error = SdlError("cannot create a renderer");
    return nullptr;
  }
  // Whole-number scaling, centred, black bars around; mouse positions come back in
  // 640 x 400 coordinates.
  if (SDL_RenderSetLogicalSize(sdl->renderer.get(), platform::kPlaneWidth, platform::kPlaneHeight) != 0 ||
      SDL_RenderSetIntegerScale(sdl->renderer.get(), SDL_TRUE) != 0) {
    error = SdlError("cannot set the window's scaling");
    return nullptr;
  }
  sdl->texture.reset(SDL_CreateTexture(sdl->renderer.get(), SDL_PIXELFORMAT_RGB24,
                                       SDL_TEXTUREACCESS_STREAMING, platform::kPlaneWidth, platform::kPlaneHeight));
  if (!sdl->texture) {
    error = SdlError("cannot create the screen texture");
    return nullptr;
  }
  SDL_StartTextInput();
  return std::unique_ptr<SdlFrontEnd>(new SdlFrontEnd(clock, std::move(sdl)));
}

SdlFrontEnd::SdlFrontEnd(platform::Clock& clock, std::unique_ptr<Sdl> sdl)
    : clock_(clock), sdl_(std::move(sdl)) {
  const char* driver = SDL_GetCurrentVideoDriver();
  driver_ = driver != nullptr ? Lower(driver) : "";
  invisible_ = (driver_ == "offscreen" || driver_ == "dummy") && !Requested(driver_);
  Redraw();
}

SdlFrontEnd::~SdlFrontEnd() {
  SDL_StopTextInput();
}

std::optional<platform::InputEvent> SdlFrontEnd::WaitEvent(platform::Nanos deadline) {
  SDL_Event event;
  for (;;) {
    while (SDL_PollEvent(&event) == 1) {
      if (std::optional<platform::InputEvent> input = Translate(&event)) return input;
    }
    const platform::Nanos left = deadline - clock_.Now();
    if (left <= 0) return std::nullopt;
    // Rounded up, so the wait never ends before the deadline.
    const platform::Nanos wait = std::min(left, kMaxWaitNanos);
    const int millis = static_cast<int>((wait + platform::kNanosPerMilli - 1) / platform::kNanosPerMilli);
    if (SDL_WaitEventTimeout(&event, millis) == 1) {
      if (std::optional<platform::InputEvent> input = Translate(&event)) return input;
    }
  }
}

std::optional<platform::InputEvent> SdlFrontEnd::Translate(const void* sdl_event) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdl_event);
  platform::InputEvent input;
  switch (e.type) {
    case SDL_QUIT:
      input.kind = platform::InputEvent::Kind::kTerminate;
      return input;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          input.kind = platform::InputEvent::Kind::kCloseRequest;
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
      const Uint16 mod = e.key.keysym.mod;
      input.kind = platform::InputEvent::Kind::kKey;
      input.repeat = e.key.repeat != 0;
      input.shift = (mod & KMOD_SHIFT) != 0;
      input.alt = (mod & KMOD_ALT) != 0;
      input.ctrl = (mod & KMOD_CTRL) != 0;
      // SDL sends what the chord types as a separate text event; with Alt or Ctrl held the
      // key is a command, so its text is dropped.
      drop_next_text_ = input.alt || input.ctrl;
      if (const std::optional<platform::Key> key = NamedKey(code)) {
        input.key = *key;
        return input;
      }
      if ((code >= SDLK_a && code <= SDLK_z) || (code >= SDLK_0 && code <= SDLK_9)) {
        input.key = platform::Key::kCharacter;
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
      input.kind = platform::InputEvent::Kind::kText;
      input.text = e.text.text;
      return input;
    case SDL_DROPFILE:
      // SDL hands over the path; it is ours to free.
      if (e.drop.file == nullptr) return std::nullopt;
      input.kind = platform::InputEvent::Kind::kDropFile;
      input.text = e.drop.file;
      SDL_free(e.drop.file);
      return input;
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      // The renderer has already turned the position into 640 x 400 coordinates.
      const int x = e.button.x;
      const int y = e.button.y;
      if (x < 0 || y < 0 || x >= platform::kPlaneWidth || y >= platform::kPlaneHeight) return std::nullopt;
      input.kind = platform::InputEvent::Kind::kMouseDown;
      input.col = x / kCellPixelsX;
      input.row = y / kCellPixelsY;
      return input;
    }
    default:
      return std::nullopt;
  }
}

void SdlFrontEnd::Present(const platform::RgbFrame& frame) {
  if (SDL_UpdateTexture(sdl_->texture.get(), nullptr, frame.bytes.data(), platform::kPlaneWidth * 3) != 0) {
    std::fprintf(stderr, "ondokei: %s\n", SdlError("cannot update the screen").c_str());
    return;
  }
  Redraw();
}

void SdlFrontEnd::Redraw() {
  SDL_Renderer* renderer = sdl_->renderer.get();
  // Failures here only lose one frame; the next expose or present draws again.
  if (SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) != 0 || SDL_RenderClear(renderer) != 0 ||
      SDL_RenderCopy(renderer, sdl_->texture.get(), nullptr, nullptr) != 0) {
    return;
  }
  SDL_RenderPresent(renderer);
}

platform::Status SdlFrontEnd::ToggleFullScreen() {
  SDL_Window* window = sdl_->window.get();
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    return platform::Status::Failure(SdlError("cannot switch full screen"));
  }
  return platform::Status::Ok();
}

}  // namespace host
