// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/program.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "core/box_link.h"
#include "machine/sjis.h"
#include "messages/port_failures.h"
#include "platform/files.h"
#include "platform/port_discovery.h"
#include "records/png.h"
#include "records/screenshots.h"
#include "records/state_dump.h"
#include "screens/window_layouts.h"
#include "sim/faults.h"
#include "sim/scenario.h"

namespace app {
namespace {

// Where the runs are kept: --save-dir, or the default folder in a window; none with
// --no-save, nor in a headless run without --save-dir.
std::filesystem::path RunsFolder(const Options& options, messages::Diagnostics& diagnostics) {
  // The order decides: --no-save wins even when --save-dir is given too, and --save-dir wins over
  // a headless run's default of none. An empty path means that no runs are kept.
  if (options.no_save) return {};
  if (!options.save_dir.empty()) return options.save_dir;
  if (options.headless) return {};
  std::optional<std::filesystem::path> folder =
      records::DefaultRunsFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!folder) {
    // This is reached only in a window without --save-dir, so a headless run or --no-save never
    // brings up this message.
    diagnostics.Say("runs are not kept: neither XDG_DATA_HOME nor HOME is set (see --save-dir)");
    return {};
  }
  return *folder;
}

// Stays empty when the parts give no way to make a share, so every use of share_ has to test it
// first.
std::optional<SharePart> MakeShare(const ProgramParts& parts, ShareNeeds needs) {
  if (!parts.share) return std::nullopt;
  return parts.share(std::move(needs));
}

// The list holds plain pointers, so what they point to must outlive the recorder. runs_ and
// marker_ are declared before recorder_ and so are destroyed after it. The share's `runs` is a
// reference, so its address is that of the caller's observer, not of a part of SharePart.
std::vector<records::RunObserver*> RunObservers(records::RunStore& runs, records::RunMarker& marker,
                                                const std::optional<SharePart>& share,
                                                const ProgramParts& parts) {
  std::vector<records::RunObserver*> observers{&runs, &marker};
  if (share) observers.push_back(&share->runs);
  if (parts.run_observer) observers.push_back(&parts.run_observer(runs));
  return observers;
}

sim::Faults ParseFaults(const Options& options) {
  sim::Faults faults;
  for (const std::string& f : options.faults) (void)sim::AddFault(f, faults);  // checked before
  return faults;
}

}  // namespace

// Run this before making a Program: the constructor cannot return a failure and drops the ones met
// here. The faults are tried on a throwaway set in the order given, then the scenario is loaded;
// the first failure is the one returned.
platform::Status CheckSimulation(const Options& options) {
  using platform::Status;
  if (!options.sim) {
    return options.faults.empty() ? Status::Ok() : Status::Failure("--sim-fault needs --sim");
  }
  sim::Faults faults;
  for (const std::string& f : options.faults) {
    if (Status added = sim::AddFault(f, faults); !added.ok()) return added;
  }
  return sim::LoadScenario(options.scenario).status();
}

// Members are made in the order the header declares them, and later ones lean on earlier ones:
// share_ takes voice_, screen_ takes share_, runtime_ takes screen_. Moving a declaration can hand
// out something not yet made. The front end's factory gets references to this half-made program,
// so it may keep them but not call through them; the share's frame function likewise needs
// runtime_ first.
Program::Program(const Options& options, platform::Clock& clock, const ProgramParts& parts,
                 core::DataFolders data_directories)
    : clock_(clock),
      data_directories_(std::move(data_directories)),
      front_end_(parts.front_end(FrontEndNeeds{*this, *this, *this})),
      voice_(front_end_, clock),
      state_(std::make_unique<core::State>()),
      plane_(std::make_unique<machine::GraphicsPlane>()),
      text_(std::make_unique<machine::TextPlane>()),
      graphics_(*plane_),
      share_(MakeShare(
          parts, {voice_, front_end_,
                  [this]() -> const machine::RgbFrame& { return runtime_->CurrentFrame(); }})),
      screen_(front_end_, share_ ? &share_->screen : nullptr, clock),
      runtime_(std::make_unique<forms::Runtime>(clock, screen_, *plane_, *text_, console_)),
      ports_([this](const platform::PortFailure& failure) {
        messages::TellPortFailure(voice_, failure);
      }),
      link_(ports_, clock, voice_),
      runs_(RunsFolder(options, voice_), voice_),
      marker_(runs_),
      recorder_(RunObservers(runs_, marker_, share_, parts)),
      open_at_start_(options.open),
      unsaved_may_go_(options.headless && options.save_dir.empty()),
      clock_start_(parts.clock_start ? std::chrono::system_clock::from_time_t(*parts.clock_start)
                                     : std::chrono::system_clock::now()),
      clock_time_(options.headless || parts.clock_start.has_value()),
      may_start_run_(parts.may_start_run) {
  if (runs_.Keeping()) voice_.Tell(messages::says::kRunsKeptIn, {runs_.Folder().string()});
  // A run named by --open goes before an interrupted one. Only the path is noted here;
  // ShowMainWindow shows the run once there is a form to show it in.
  if (parts.resume_interrupted_run && runs_.Keeping() && open_at_start_.empty()) {
    interrupted_ = records::RunMarker::Interrupted(runs_.Folder());
  }
  // The scenario (perhaps a file) is read once and shared by every simulated port.
  sim::Scenario scenario;
  if (options.sim) {
    platform::Result<sim::Scenario> loaded = sim::LoadScenario(options.scenario);
    // A scenario that fails to load leaves the default-made one in place without a word, hence the
    // precondition that CheckSimulation passed.
    if (loaded.ok()) scenario = std::move(*loaded);
  }
  const sim::Faults faults = ParseFaults(options);
  const platform::PortMap port_map =
      platform::ChoosePorts(options.com, options.sim, {options.dev_root, options.sys_root});
  for (int n = 1; n <= platform::kPortCount; ++n) {
    // Ports count from 1 and the map from 0, so COM1 is port_map[0] and COM4 is port_map[3].
    const platform::PortChoice& choice = port_map[static_cast<size_t>(n - 1)];
    if (choice.source == platform::PortChoice::Source::kSimulated) {
      // Each simulated port has its own allocation, so the reference handed to ports_ stays good
      // when the vector grows for the next one.
      sim_ports_.push_back(std::make_unique<sim::SimPort>(clock, scenario, faults));
      // The teacher knows the simulated box as the practice box, not by a port's name.
      ports_.SetPort(n, *sim_ports_.back(),
                     messages::TwoForms("COM" + std::to_string(n) + " (the practice box)",
                                        "れんしゅう用のぴるん"));
    } else if (platform::SerialPort* given = parts.port ? parts.port(n) : nullptr) {
      // A port from the parts replaces the chosen device but not a simulated box, which is tested
      // for first.
      ports_.SetPort(n, *given);
    } else {
      ports_.SetDevice(n, choice.device);
    }
  }
  for (const std::string& line : platform::PortMapLines(port_map)) voice_.Say(line);
  // The runtime gives back references to the two forms, and only pointers are kept here. Both must
  // be there before the main window, which takes them by reference.
  pirun_ = &runtime_->AddForm(screens::MainWindowLayout());
  fsettei_ = &runtime_->AddForm(screens::SettingsDialogLayout());
  main_window_ =
      std::make_unique<screens::MainWindow>(*state_, graphics_, *pirun_, *fsettei_, *this);
  // The hooks are set after main_window_ is made, since this one calls it without a test.
  runtime_->on_close_request = [this] { main_window_->CloseRequested(); };
  runtime_->on_key = [this](const machine::InputEvent& ev) { return HostKey(ev); };
  runtime_->on_host_event = [this](const machine::InputEvent& ev) {
    if (ev.kind == machine::InputEvent::Kind::kTerminate) {
      // A terminate request quits at once, while a close request goes to the main window's own
      // handling.
      QuitProgram();
    } else if (ev.kind == machine::InputEvent::Kind::kDropFile) {
      OpenRun(ev.text);
    } else if (ev.kind == machine::InputEvent::Kind::kDismissMessage) {
      voice_.Dismiss(ev.id);
    }
  };
  // These two belong together: one gives the time at which the voice next wants a call, the other
  // makes that call.
  runtime_->host_deadline = [this] { return voice_.NextDeadline(); };
  runtime_->on_host_deadline = [this] { voice_.Fade(); };
}

Program::~Program() = default;

// StartUp calls back into this object for the box, the window and the event loop. The recorder is
// ended only after it has returned, however the loop was left.
void Program::Run() {
  core::StartUp(*state_, *this);
  recorder_.End();
}

void Program::SelectGraphicsScreen() {
  graphics_.ClearPlane();
  console_.Clear();
}

void Program::ConnectBox(core::State& state) {
  core::ConnectBox(
      state, link_,
      [this, &state](const std::string& prompt,
                     const std::string& title) -> std::optional<std::string> {
        // Started to show a kept run, the program asks for no port: it starts without
        // the box, and a box plugged in later is found by the readings as a lost one
        // is.
        if (!open_at_start_.empty()) {
          voice_.Tell(messages::says::kNoBoxForRun, {link_.Where(state.PortNumber)});
          return std::nullopt;
        }
        // Cancel starts the program without the box, as a kept run's start
        // does: kept runs can be opened, and a box plugged in later is found.
        std::optional<std::string> answer = runtime_->InputBoxUnlessCancelled(prompt, title);
        // The program may have been ended while the box was open. That is tested before the
        // answer, so that quitting is not reported as starting without the box.
        if (!runtime_->Running()) return std::nullopt;
        if (!answer) {
          // Only a missing value counts as Cancel; an empty text is still an answer and is passed
          // on.
          voice_.Tell(messages::says::kStartedWithoutBox, {link_.Where(state.PortNumber)});
        }
        return answer;
      });
}

void Program::ShowMainWindow() {
  // Quitting at the port question leaves the runtime stopped, and then neither the form nor a kept
  // run is shown. RunEventLoop has the same guard.
  if (!runtime_->Running()) return;
  pirun_->Show();
  if (!open_at_start_.empty()) {
    OpenRun(open_at_start_);
  } else if (interrupted_ && ResumeRun(interrupted_->string()) && !runs_.File().empty()) {
    // ResumeRun has already told its own message. This one follows only when the store has a file,
    // which means the run goes on in its old one and not in a new file.
    voice_.Tell(messages::says::kRunResumedAfterEnd,
                {runs_.File().string(), std::to_string(runs_.Rows().size())});
  }
}

void Program::RunEventLoop() {
  if (runtime_->Running()) runtime_->Run();
}

forms::MsgBoxResult Program::MsgBox(const std::string& text_sjis, forms::MsgBoxButtons buttons,
                                    const std::string& title_sjis) {
  return runtime_->MsgBox(text_sjis, buttons, title_sjis);
}

bool Program::ModalOpen() const {
  return runtime_->OpenBox().has_value();
}

std::optional<uint8_t> Program::ReadSensor(core::State& state) {
  return core::ReadChannel(state, link_, 1);
}

// Only the planes are cleared and the runtime told to stop; the run being recorded is ended later,
// in Run.
void Program::QuitProgram() {
  graphics_.ClearPlane();
  console_.Clear();
  runtime_->Quit();
}

std::string Program::StateJson() {
  return records::StateJson(*state_, *runtime_, console_, clock_, Status());
}

platform::Status Program::WriteState(const std::string& path) {
  return records::WriteStateFile(path, *state_, *runtime_, console_, clock_, Status());
}

records::HostStatus Program::Status() const {
  records::HostStatus status;
  status.save_error = runs_.Error();
  status.run_file = runs_.File().string();
  status.host_messages.assign(voice_.Shown().begin(), voice_.Shown().end());
  status.host_messages_shown = voice_.StandingTexts();
  if (share_) {
    status.share_address = share_->screen.Address();
    status.share_viewers = share_->screen.Viewers();
  }
  return status;
}

// With clock_time_ set, times follow the program's clock, not real time: a start of 12:00:00 and a
// clock at 90,000,000,000 ns give 12:01:30. Otherwise the system's time is read afresh at each
// call.
std::time_t Program::LocalNow() const {
  using std::chrono::system_clock;
  if (!clock_time_) return system_clock::to_time_t(system_clock::now());
  return system_clock::to_time_t(clock_start_ + std::chrono::duration_cast<system_clock::duration>(
                                                    std::chrono::nanoseconds(clock_.Now())));
}

void Program::SampleRecorded(int index, float hundredths) {
  // Readings are taken whatever the handshake gave (a real box with a garbled start still
  // works), but the teacher must know that the values may not be temperatures. Said once
  // a run: a teacher who clicked it away has read it.
  const bool unidentified = state_->DeviceMissing != 0;
  if (unidentified && !identity_told_) {
    identity_told_ = true;
    voice_.Tell(messages::says::kReadingsUnidentified, {link_.Where(state_->PortNumber)});
  } else if (!unidentified && identity_told_) {
    identity_told_ = false;
    voice_.Withdraw(messages::Subject::kIdentity);
  }
  // The sample is recorded in either case, with the clock's time and the local time side by side.
  recorder_.Sample(index, clock_.Now(), LocalNow(), hundredths);
}

// The flag is read before it is cleared. The reset comes before SaveFaultGone, which looks at the
// store's error as the reset left it.
void Program::RunErased() {
  if (identity_told_) voice_.Withdraw(messages::Subject::kIdentity);
  identity_told_ = false;
  recorder_.Reset();
  SaveFaultGone();
}

void Program::SaveFaultGone() {
  if (runs_.Error().empty() && voice_.FaultStands(messages::Subject::kSaving)) {
    voice_.Withdraw(messages::Subject::kSaving);
  }
}

// Each refusal returns before recorder_.Continue, so the run being recorded and its file stay as
// they were. The order matters: the file is read and parsed first, then unsaved samples are looked
// for, and the main window is asked last because its yes already changes what is shown.
bool Program::ShowRun(const std::string& path, bool same_file) {
  namespace says = messages::says;
  const platform::Result<std::string> file = platform::ReadWholeFile(path);
  if (!file.ok()) {
    voice_.Tell(says::kRunRefused, {path, file.error()});
    return false;
  }
  platform::Result<records::RunRead> parsed = records::ReadRun(*file);
  if (!parsed.ok()) {
    // A line number above 0 means one row is to blame and is named; otherwise the reason is about
    // the file as a whole.
    if (parsed.status().line > 0) {
      voice_.Tell(says::kRunRowRefused,
                  {path, parsed.error(), std::to_string(parsed.status().line)});
    } else {
      voice_.Tell(says::kRunRefused, {path, parsed.error()});
    }
    return false;
  }
  // Samples that are in no file would be lost for good; a headless run without a runs
  // folder keeps none by design.
  if (const int unsaved = runs_.UnsavedSamples(); unsaved > 0 && !unsaved_may_go_) {
    voice_.Tell(
        says::kRunRefusedUnsaved,
        {path, std::to_string(unsaved), runs_.Keeping() ? "saving failed" : "runs are not kept"});
    return false;
  }
  // The window takes floats, which hold whole hundredths exactly up to 16,777,216.
  std::vector<float> hundredths;
  hundredths.reserve(parsed->rows.size());
  for (const records::RunRow& row : parsed->rows) {
    hundredths.push_back(static_cast<float>(row.hundredths));
  }
  if (!main_window_->ShowKeptRun(hundredths)) {
    voice_.Tell(says::kRunRefusedRecording, {path});
    return false;
  }
  // The rows are moved away here, so the counts below come from `hundredths`. An empty path asks
  // for no file to go on in.
  recorder_.Continue(std::move(parsed->rows), same_file ? path : std::string());
  // Going on in the run's own file needs it to hold exactly what the store would write;
  // otherwise the run goes on in a new file, as a kept run opened does.
  const bool resumed = same_file && !runs_.File().empty();
  // A resumed run gets this message even if its last row was torn; the torn row is named only when
  // the run does not go on in its own file.
  if (resumed) {
    voice_.Tell(says::kRunResumed, {path, std::to_string(hundredths.size())});
  } else if (parsed->torn_row > 0) {
    voice_.Tell(says::kRunShownTornRow,
                {path, std::to_string(hundredths.size()), std::to_string(parsed->torn_row)});
  } else {
    voice_.Tell(says::kRunShown, {path, std::to_string(hundredths.size())});
  }
  // Going on with another run may have cleared the store's error, so an old saving message is
  // looked at again.
  SaveFaultGone();
  return true;
}

platform::Status Program::WriteScreenshot(const std::string& path) {
  return records::WritePng(path, runtime_->CurrentFrame());
}

bool Program::HostKey(const machine::InputEvent& ev) {
  if (ev.key != machine::Key::kF9 && ev.key != machine::Key::kF11 && ev.key != machine::Key::kF12) {
    return false;
  }
  // A repeat counts as handled but does nothing; otherwise holding F11 would keep flipping the
  // screen mode.
  if (ev.repeat) return true;
  if (ev.key == machine::Key::kF9) {
    // Without a share F9 does nothing, yet it still counts as handled.
    if (share_) share_->screen.Toggle();
  } else if (ev.key == machine::Key::kF12) {
    SaveScreenshot();
  } else if (const platform::Status status = front_end_.ToggleFullScreen(); !status.ok()) {
    voice_.Say(status.error);
  }
  return true;
}

void Program::SaveScreenshot() {
  // The picture is stamped with the system's time, not LocalNow, even where the run's times come
  // from the clock.
  const platform::Result<std::string> saved =
      records::SaveScreenshot(ScreenshotFolder(), runtime_->CurrentFrame(), std::time(nullptr));
  if (saved.ok()) {
    voice_.Tell(messages::says::kScreenshotSaved, {*saved});
  } else {
    voice_.Tell(messages::says::kScreenshotFailed, {saved.error()});
  }
}

}  // namespace app
