// End to end: the real program, started as a user starts it, in a virtual X
// server, with a temporary preference directory and a synthetic ROM. Every
// process the test starts is ended and every file it writes removed, on
// every path.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/temp_dir.h"

// Last: the X headers define macros (None, Status, True...) that clash with
// names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

using namespace std::chrono_literals;

constexpr char kWindowTitle[] = "Kestrune: Harrowdeep";
// A quick-save file: the state (its size follows the build) and a 240 x 160 thumbnail.
constexpr uintmax_t kThumbnailBytes = 240 * 160 * 4;
constexpr auto kPatience = 20s;
// The program's processor time a wait for it allows (it runs a frame in
// about 5 ms of it), and how long a wait allows it no processor time at all.
constexpr double kCpuPatience = 12;
constexpr auto kStalledWait = 60s;

inline std::string FindOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string directories = path ? path : "";
  size_t start = 0;
  while (start <= directories.size()) {
    const size_t end = std::min(directories.find(':', start), directories.size());
    const std::string candidate = directories.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// Polls until `done` holds or the patience runs out.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// A process this test started; ended (if still running) when it goes.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }

  // Runs `argv` with the environment `env`; output to `out` (and `err`, or
  // the same file). `keepFd` stays open in the child.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& out, int keepFd = -1) {
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    status_ = -1;  // a child started again runs anew
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      if (FILE* log = std::fopen(out.c_str(), "w")) {
        dup2(fileno(log), STDOUT_FILENO);
        dup2(fileno(log), STDERR_FILENO);
      }
      for (int fd = 3; fd < 256; ++fd) {
        if (fd != keepFd) close(fd);
      }
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    return true;
  }

  // The exit status once it has ended by itself; -1 while it runs.
  int ExitStatus() {
    if (pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return status_;
  }
  bool Running() { return ExitStatus() == -1 && pid_ > 0; }

  // The processor time it has had so far (user and system), in seconds; 0
  // once it has ended. A busy machine slows its clock, not this.
  double CpuSeconds() const {
    if (pid_ <= 0) return 0;
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // Fields after the command (which may hold spaces) in parentheses:
    // state is the 3rd, utime the 14th, stime the 15th.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long ticks = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
      if (n >= 14) ticks += std::stoull(field);
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!WaitFor([this] { return !Running(); }, 3s)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
  }

 private:
  pid_t pid_ = 0;
  int status_ = -1;
};

inline int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// A virtual X server on a free display, and a connection to it.
class VirtualScreen {
 public:
  ~VirtualScreen() {
    if (display_) XCloseDisplay(display_);
  }

  bool Start(const std::string& xvfb, const std::string& log) {
    int ready[2];
    if (pipe(ready) != 0) return false;
    // Xvfb writes the display number it took once it accepts connections.
    const bool started = server_.Start(
        {xvfb, "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        {}, log, ready[1]);
    close(ready[1]);
    // The number and its line end come in two writes; closing the pipe
    // between them would make the server give up.
    std::string number;
    char c = 0;
    while (started && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty() || c != '\n') return false;
    name_ = ":" + number;
    XSetErrorHandler(IgnoreXErrors);
    display_ = XOpenDisplay(name_.c_str());
    return display_ != nullptr;
  }

  const std::string& Name() const { return name_; }
  Display* X() const { return display_; }

  // The viewable top-level window with that title, or 0.
  Window FindWindow(const char* title) const {
    Window root = 0, parent = 0, found = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      XWindowAttributes attributes{};
      if (XFetchName(display_, children[i], &name) && name && std::strcmp(name, title) == 0 &&
          XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable) {
        found = children[i];
      }
      if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
  }

  void PressKey(Window window, KeySym key) const {
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display_, key);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
  }

  // What the window manager's close button would send.
  void RequestClose(Window window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
  }

  // A left click at (x, y) in the window, after the pointer has rested
  // there for a moment as a user's would.
  void Click(Window window, int x, int y) const {
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(100ms);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(80ms);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }

  static int NativeByteOrder() {
    const uint16_t probe = 1;
    uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    return first ? LSBFirst : MSBFirst;
  }

  // The window's pixels as 0xRRGGBB, row by row; empty when it cannot be read.
  std::vector<uint32_t> Pixels(Window window, int* width, int* height) const {
    std::vector<uint32_t> pixels;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return pixels;
    *width = attributes.width;
    *height = attributes.height;
    XImage* image =
        XGetImage(display_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.resize(static_cast<size_t>(attributes.width) * attributes.height);
    // The tests read the window many times a second: a 32-bit image in the
    // machine's byte order is copied row by row, any other form pixel by
    // pixel.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == NativeByteOrder();
    for (int y = 0; y < attributes.height; ++y) {
      uint32_t* row = pixels.data() + static_cast<size_t>(y) * attributes.width;
      if (direct) {
        std::memcpy(row, image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line,
                    4u * static_cast<size_t>(attributes.width));
        for (int x = 0; x < attributes.width; ++x) row[x] &= 0xFFFFFF;
      } else {
        for (int x = 0; x < attributes.width; ++x) row[x] = XGetPixel(image, x, y) & 0xFFFFFF;
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  // How many distinct colours the window shows (every other pixel looked at).
  size_t ColoursShown(Window window, int* width, int* height) const {
    const std::vector<uint32_t> pixels = Pixels(window, width, height);
    if (pixels.empty()) return 0;
    std::set<uint32_t> colours;
    for (int y = 0; y < *height; y += 2) {
      for (int x = 0; x < *width; x += 2) colours.insert(pixels[static_cast<size_t>(y) * *width + x]);
    }
    return colours.size();
  }

 private:
  Child server_;
  Display* display_ = nullptr;
  std::string name_;
};

class ProgramEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (tools/setup-deps.sh installs it)";
    ASSERT_TRUE(screen_.Start(xvfb, temp_.File("xvfb.log"))) << temp_.Read("xvfb.log");
    std::filesystem::create_directories(PreferenceDirectory());
  }

  std::string PreferenceDirectory() const { return temp_.Path() + "data/harrowport/kvd/"; }
  std::string PreferenceFile(const std::string& name) const { return PreferenceDirectory() + name; }

  // The program with the user's environment, pointed at the virtual screen
  // and the temporary directory; sound goes nowhere. `extra` adds variables
  // of the test's own (e.g. "KVD_WARP=2").
  void StartProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env;
    const std::set<std::string> replaced = {"DISPLAY",         "XDG_DATA_HOME",
                                            "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                            "SDL_AUDIODRIVER", "DBUS_SESSION_BUS_ADDRESS",
                                            "APPIMAGE",        "KVD_DEV_SKIP_ROM_CHECK",
                                            "KVD_WARP",        "ASAN_OPTIONS"};
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      if (!replaced.count(text.substr(0, text.find('=')))) env.push_back(text);
    }
    env.push_back("DISPLAY=" + screen_.Name());
    env.push_back("XDG_DATA_HOME=" + temp_.Path() + "data");
    env.push_back("SDL_VIDEODRIVER=x11");
    env.push_back("SDL_AUDIODRIVER=dummy");
    // No desktop portal: the file dialog has nothing to talk to.
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + temp_.Path() + "no-bus");
    env.push_back("KVD_DEV_SKIP_ROM_CHECK=1");
    env.insert(env.end(), extra.begin(), extra.end());
    // In sanitizer builds: the desktop's own libraries (D-Bus, the GL driver)
    // keep memory to the end that the program cannot free. The port's code
    // is leak-checked by the headless tests.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan && *asan ? ":" : "") +
                  "detect_leaks=0");
    std::vector<std::string> argv = {KVD_PROGRAM_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ASSERT_TRUE(program_.Start(argv, env, temp_.File("kvd.log")));
  }

  // The test tool's synthetic ROM in the temporary directory; its path.
  std::string WriteSyntheticRom() {
    const std::string rom = temp_.File("synthetic.qvk");
    Child writer;
    EXPECT_TRUE(writer.Start({KVD_TEST_ROM_WRITER_PATH, rom}, {}, temp_.File("writer.log")));
    EXPECT_TRUE(WaitFor([&] { return !writer.Running(); }));
    EXPECT_EQ(writer.ExitStatus(), 0) << temp_.Read("writer.log");
    return rom;
  }

  // The test tool's cleared save for the synthetic road, written where the
  // program looks for its save file, as a player would put it there.
  void WriteClearedSave() {
    Child writer;
    EXPECT_TRUE(writer.Start({KVD_TEST_ROM_WRITER_PATH, "--cleared-save", PreferenceFile("kvd_eu.sav")}, {},
                             temp_.File("save-writer.log")));
    EXPECT_TRUE(WaitFor([&] { return !writer.Running(); }));
    EXPECT_EQ(writer.ExitStatus(), 0) << temp_.Read("save-writer.log");
  }

  // Polls until `done` holds, while the program runs, for as long as the
  // program has had less than `cpuBudget` seconds of processor time since
  // the call: a machine under load slows the program and the wait alike.
  // A program that no longer gets anywhere (blocked, not given the processor
  // at all) ends the wait after kStalledWait.
  bool WaitForProgram(const std::function<bool()>& done, double cpuBudget = kCpuPatience) {
    const double start = program_.CpuSeconds();
    double lastCpu = start;
    auto lastProgress = std::chrono::steady_clock::now();
    while (!done()) {
      if (!program_.Running()) return done();
      const double cpu = program_.CpuSeconds();
      const auto now = std::chrono::steady_clock::now();
      if (cpu > lastCpu) {
        lastCpu = cpu;
        lastProgress = now;
      }
      if (cpu - start > cpuBudget || now - lastProgress > kStalledWait) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  // Waits until the program has had `cpu` more seconds of the processor:
  // some frames of its own, however slowly they come.
  void WaitForProgramFrames(double cpu = 0.02) {
    const double until = program_.CpuSeconds() + cpu;
    WaitForProgram([&] { return program_.CpuSeconds() >= until; }, 10 * cpu + 1);
  }

  Window WaitForMainWindow() {
    Window window = 0;
    WaitForProgram([&] { return (window = screen_.FindWindow(kWindowTitle)) != 0; });
    return window;
  }

  // Closes the window and waits for the program to end; its exit status.
  int CloseAndWait(Window window) {
    screen_.RequestClose(window);
    WaitFor([&] { return !program_.Running(); });
    return program_.ExitStatus();
  }

  std::string Log() const { return temp_.Read("kvd.log"); }

  TempDir temp_;
  VirtualScreen screen_;
  Child program_;  // ended before the screen goes
};
