/*
 * Reads a text of timed input actions and turns it into a list of events ordered by time.
 * LoadInputScript fetches the file within a size limit and passes its text to ParseInputScript,
 * which cuts it into lines, drops comments and gives each remaining line to a LineParser of its
 * own. One line can add several events, some later than those of the lines after it, so the list
 * is sorted once at the end. The first faulty line stops the parse with a message naming file and
 * line.
 */
#include "platform/host/input_script.hpp"

#include "platform/host/pc_keys.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quirn::host {

namespace {

constexpr uint64_t kPressMicros = 40000;
// Twice the press time, so a typed key is up for 40 ms before the next goes down and a doubled
// letter makes two separate presses.
constexpr uint64_t kTypeStepMicros = 80000;
constexpr KeyCode kLShiftKey{0x2A, false};

KeyCode Code(PcKey key) { return KeyCode{key.make, key.extended}; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The line without its comment: `#` at the start or after a blank, with the blanks before it.
std::string_view StripComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    // A # inside a word is kept: "type a#b" types all three characters, while "type a #b" types
    // only the a.
    if (line[i] != '#' || (i > 0 && !IsBlank(line[i - 1]))) continue;
    line = line.substr(0, i);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    break;
  }
  return line;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the next blank-separated word.
std::string_view NextWord(std::string_view& rest) {
  // Trims both ends, so blanks at the end of a line are gone before an action sees its arguments,
  // the text of type included.
  rest = TrimBlanks(rest);
  size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  const std::string_view word = rest.substr(0, end);
  // The blank after the word stays in `rest`; Type removes just that one, so further blanks before
  // its text are typed.
  rest.remove_prefix(end);
  return word;
}

// Accepts digits only, and leaves `out` untouched on failure. The limit is checked after every
// digit, so with the limits used here `v` cannot overflow however long the number is.
bool ParseUnsigned(std::string_view s, uint64_t limit, uint64_t& out) {
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > limit) return false;
  }
  out = v;
  return true;
}

bool ParseCoordinate(std::string_view s, int& out) {
  const bool negative = !s.empty() && s.front() == '-';
  uint64_t v;
  // The limit lets the magnitude 32768 through for the sake of -32768; the last line then turns
  // down +32768. A lone "-" fails as an empty number.
  if (!ParseUnsigned(negative ? s.substr(1) : s, 32768, v)) return false;
  out = negative ? -static_cast<int>(v) : static_cast<int>(v);
  return out <= 32767;
}

// Parses one line and appends its events. It holds references to the caller's file name, event
// list and error text, so it must not outlive them.
class LineParser {
 public:
  LineParser(const std::string& file, int line, std::vector<ScriptEvent>& events, std::string& error)
      : file_(file), line_(line), events_(events), error_(error) {}

  // Returns false in every case, so a caller can report and give up in one statement.
  bool Fail(const std::string& message) {
    error_ = file_ + ":" + std::to_string(line_) + ": " + message;
    return false;
  }

  bool Parse(std::string_view text, uint64_t& previous_ms) {
    std::string_view rest = text;
    const std::string_view time = NextWord(rest);
    uint64_t ms;
    constexpr uint64_t kLimitMs = 1ull << 40;
    if (!time.empty() && time.front() == '+') {
      if (!ParseUnsigned(time.substr(1), kLimitMs, ms)) return Fail("bad time '" + std::string(time) + "'");
      // Relative to the time written on the previous action line, not to the end of what that line
      // does: after a line at 1000, "+500" means 1500, even if the first line is still typing
      // then.
      ms += previous_ms;
    } else if (!ParseUnsigned(time, kLimitMs, ms)) {
      return Fail("bad time '" + std::string(time) + "' (milliseconds, or +N after the previous line)");
    }
    previous_ms = ms;
    // Scripts count in milliseconds, events in microseconds: 1500 becomes 1500000.
    at_ = ms * 1000;
    const std::string_view action = NextWord(rest);
    if (action.empty()) return Fail("an action must follow the time");
    if (action == "type") return Type(rest);
    if (action == "press" || action == "down" || action == "up") return Key(action, rest);
    if (action == "mouse") return Mouse(rest);
    if (action == "button") return Button(rest);
    if (action == "cells" || action == "shot") return Snapshot(action, rest);
    if (action == "close") {
      if (!TrimBlanks(rest).empty()) return Fail("close takes no arguments");
      Add(ScriptEvent::Of(at_, ScriptEvent::Kind::kClose));
      return true;
    }
    return Fail("unknown action '" + std::string(action) + "'");
  }

 private:
  void Add(ScriptEvent e) { events_.push_back(std::move(e)); }
  void AddKey(uint64_t at, KeyCode key, bool down) {
    Add(ScriptEvent::Key(at, key, down));
  }
  bool NoMore(std::string_view rest, const char* action) {
    if (TrimBlanks(rest).empty()) return true;
    return Fail(std::string("unexpected '") + std::string(TrimBlanks(rest)) + "' after " + action);
  }

  bool Key(std::string_view action, std::string_view rest) {
    const std::string_view name = NextWord(rest);
    if (name.empty()) return Fail(std::string(action) + " needs a key");
    const auto named = KeyByName(name);
    if (!named) return Fail("unknown key '" + std::string(name) + "'");
    const KeyCode key = Code(*named);
    if (!NoMore(rest, "the key")) return false;
    if (action == "press") {
      AddKey(at_, key, true);
      // The release is added right behind its press though it lies 40 ms later; the final sort
      // moves it past events that come in between.
      AddKey(at_ + kPressMicros, key, false);
    } else {
      AddKey(at_, key, action == "down");
    }
    return true;
  }

  bool Type(std::string_view rest) {
    // The text is the rest of the line after the one blank that separates it.
    if (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    if (rest.empty()) return Fail("type needs a text");
    // Runs on a local copy, one step per character. "Ab" at 1000 ms gives Shift and A down at
    // 1000, both up at 1040, then B down at 1080 and up at 1120.
    uint64_t at = at_;
    for (char c : rest) {
      const auto typed = KeyForCharacter(c);
      if (!typed) return Fail("no key types the character '" + std::string(1, c) + "'");
      // Shift goes in before the key and, below, comes out after it. Both pairs share a time, so
      // this order of adding is what keeps the key inside the Shift.
      if (typed->shifted) AddKey(at, kLShiftKey, true);
      AddKey(at, Code(typed->key), true);
      AddKey(at + kPressMicros, Code(typed->key), false);
      if (typed->shifted) AddKey(at + kPressMicros, kLShiftKey, false);
      at += kTypeStepMicros;
    }
    return true;
  }

  bool Mouse(std::string_view rest) {
    const std::string_view xs = NextWord(rest), ys = NextWord(rest);
    int x, y;
    if (!ParseCoordinate(xs, x) || !ParseCoordinate(ys, y)) return Fail("mouse needs X and Y, whole numbers");
    if (!NoMore(rest, "mouse X Y")) return false;
    ScriptEvent e = ScriptEvent::Of(at_, ScriptEvent::Kind::kMouseTo);
    e.x = x;
    e.y = y;
    Add(std::move(e));
    return true;
  }

  bool Button(std::string_view rest) {
    const std::string_view which = NextWord(rest), how = NextWord(rest);
    // Numbered as HostInput::MouseButton counts them: 0 left, 1 right, 2 middle.
    int button;
    if (which == "left")
      button = 0;
    else if (which == "right")
      button = 1;
    else if (which == "middle")
      button = 2;
    else
      return Fail("button needs left, right or middle, not '" + std::string(which) + "'");
    if (how != "down" && how != "up") return Fail("button " + std::string(which) + " needs down or up");
    if (!NoMore(rest, "the button")) return false;
    ScriptEvent e = ScriptEvent::Of(at_, ScriptEvent::Kind::kButton);
    e.button = button;
    e.down = how == "down";
    Add(std::move(e));
    return true;
  }

  bool Snapshot(std::string_view action, std::string_view rest) {
    // The whole rest of the line is the name, so it may contain blanks and needs no quotes.
    const std::string_view path = TrimBlanks(rest);
    if (path.empty()) return Fail(std::string(action) + " needs a file name");
    ScriptEvent e = ScriptEvent::Of(at_, action == "cells" ? ScriptEvent::Kind::kCells : ScriptEvent::Kind::kShot);
    e.path = std::string(path);
    Add(std::move(e));
    return true;
  }

  const std::string& file_;
  int line_;
  std::vector<ScriptEvent>& events_;
  std::string& error_;
  uint64_t at_ = 0;
};

}  // namespace

bool ParseInputScript(std::string_view text, const std::string& file_name, std::vector<ScriptEvent>& events,
                      std::string& error) {
  // On failure the list keeps the events of the lines before the faulty one, so it is of use only
  // when true is returned.
  events.clear();
  uint64_t previous_ms = 0;
  int line_number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline: substr has then taken all that was left, and the text is
    // emptied to end the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank and comment lines are skipped, so messages give the line number an
    // editor shows.
    ++line_number;
    line = StripComment(line);
    if (TrimBlanks(line).empty()) continue;
    LineParser parser(file_name, line_number, events, error);
    if (!parser.Parse(line, previous_ms)) return false;
  }
  // Must be stable: events of equal time keep the order of the script, which the Shift handling in
  // Type relies on.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time_micros < b.time_micros; });
  return true;
}

bool LoadInputScript(const std::string& path, std::vector<ScriptEvent>& events, std::string& error) {
  // Not blocking on the open: a FIFO without a writer would hold the start for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot read the input script: " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  std::string text, fault;
  // Asked of the open descriptor, not of the path, so the file checked is the one that is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    fault = "QUIRN_INPUT: '" + path + "' is not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > kInputScriptLimit) {
    fault = "QUIRN_INPUT: '" + path + "' is larger than " + std::to_string(kInputScriptLimit) + " bytes";
  } else {
    // Read to the end, but never past the limit: the file may grow while it is read.
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      // A signal interrupted the read before any data came; it is simply tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        fault = path + ": cannot read the input script: " + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      text.append(buf, static_cast<size_t>(n));
      // Checked after each block, so the text outgrows the limit by one buffer at most; a file of
      // exactly the limit is accepted.
      if (text.size() > kInputScriptLimit) {
        fault = "QUIRN_INPUT: '" + path + "' is larger than " + std::to_string(kInputScriptLimit) + " bytes";
        break;
      }
    }
  }
  ::close(fd);
  // Faults are collected in a string instead of returning at once, so that the descriptor is
  // closed on each path.
  if (!fault.empty()) {
    error = fault;
    return false;
  }
  return ParseInputScript(text, path, events, error);
}

}  // namespace quirn::host
