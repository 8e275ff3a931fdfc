/*
 * Starts an X server as a child process and acts as a separate client on it. The display number
 * comes back through a pipe and becomes the name an XUser connects with, so the server has to be
 * running first. Windows are found and read with plain Xlib requests, while keys, motion and
 * buttons are injected through XTest. Input calls end in a round trip: on return the server has
 * handled them, but the receiving program has yet to read its events.
 */
#include "virtual_x.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quirn::test {

namespace {
constexpr const char* kXvfb = "/usr/bin/Xvfb";
::Display* D(void* p) { return static_cast<::Display*>(p); }
}  // namespace

bool VirtualX::Available() { return ::access(kXvfb, X_OK) == 0; }

// The child inherits the pipe's write end and gets its descriptor number as text. The parent
// closes its own copy, so if the child exits without writing, the read loop sees end of file and
// display_ stays empty. A reply of "5" and a newline gives ":5".
VirtualX::VirtualX() {
  int fds[2];
  if (::pipe(fds) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    ::execl(kXvfb, "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0",
            "1024x768x24", static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  ::close(fds[1]);
  // The server writes its display number once it accepts clients; -noreset keeps it from
  // starting over (and refusing clients a moment) each time the last client leaves.
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

VirtualX::~VirtualX() {
  // The guard matters: kill with -1 would signal every process the user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

XUser::XUser(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {}

XUser::~XUser() {
  if (dpy_) XCloseDisplay(D(dpy_));
}

unsigned long XUser::FindWindow(const std::string& title) {
  ::Window root, parent, *children = nullptr;
  unsigned n = 0;
  ::Window found = 0;
  XQueryTree(D(dpy_), DefaultRootWindow(D(dpy_)), &root, &parent, &children, &n);
  for (unsigned i = 0; i < n && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(D(dpy_), children[i], &name) && name) {
      if (std::string(name).starts_with(title)) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

std::string XUser::Title(unsigned long window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(D(dpy_), window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

WindowPlace XUser::Place(unsigned long window) {
  XWindowAttributes a{};
  XGetWindowAttributes(D(dpy_), window, &a);
  WindowPlace p;
  ::Window child;
  // The attributes give a position relative to the parent window, so the window's origin is
  // translated to root coordinates instead.
  XTranslateCoordinates(D(dpy_), window, DefaultRootWindow(D(dpy_)), 0, 0, &p.x, &p.y, &child);
  p.width = a.width;
  p.height = a.height;
  return p;
}

uint32_t XUser::PixelAt(unsigned long window, int x, int y) {
  XImage* img = XGetImage(D(dpy_), window, x, y, 1, 1, AllPlanes, ZPixmap);
  // Outside the 24-bit range, so it differs from white, 0x00FFFFFF.
  if (!img) return 0xFFFFFFFF;
  const auto v = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF;
  XDestroyImage(img);
  return v;
}

void XUser::Key(const std::string& keysym, bool down) {
  XTestFakeKeyEvent(D(dpy_), XKeysymToKeycode(D(dpy_), XStringToKeysym(keysym.c_str())), down, CurrentTime);
  Sync();
}

void XUser::PointerTo(int x, int y) {
  XTestFakeMotionEvent(D(dpy_), DefaultScreen(D(dpy_)), x, y, CurrentTime);
  Sync();
}

void XUser::Button(int x_button, bool down) {
  XTestFakeButtonEvent(D(dpy_), static_cast<unsigned>(x_button), down, CurrentTime);
  Sync();
}

void XUser::FocusElsewhere() {
  ::Display* d = D(dpy_);
  const ::Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 40, 40, 0, 0, 0);
  XMapWindow(d, other);
  XSync(d, False);
  // Focus goes only to a window that is viewable: wait for the map.
  for (int i = 0; i < 200; ++i) {
    XWindowAttributes a{};
    XGetWindowAttributes(d, other, &a);
    if (a.map_state == IsViewable) break;
    ::usleep(1000);
  }
  // Focusing a window that is not viewable is a BadMatch error, which Xlib's default handler
  // answers by ending the process.
  XSetInputFocus(d, other, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
}

void XUser::AskToClose(unsigned long window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(D(dpy_), "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(D(dpy_), "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  XSendEvent(D(dpy_), window, False, NoEventMask, &e);
  Sync();
}

void XUser::Sync() { XSync(D(dpy_), False); }

}  // namespace quirn::test
