#include "platform/host/terminal_input.hpp"

#include <optional>
#include <string>

namespace quirn::host {

namespace {

constexpr char kEscChar = '\x1b';

// A sequence that cannot be completed is dropped once it is this long (line noise).
constexpr size_t kLongestSequence = 32;

// The result for the front of the buffer. An incomplete one uses 0 bytes and stops the loop in
// Decode; a done one must use at least 1, or that loop would not end. Done without an event means
// the bytes are dropped.
struct Decoded {
  enum Kind { kIncomplete, kDone } kind = kDone;
  size_t used = 0;
  std::optional<TerminalEvent> event;
};

Decoded Incomplete() { return Decoded{Decoded::kIncomplete, 0, std::nullopt}; }
Decoded Used(size_t n) { return Decoded{Decoded::kDone, n, std::nullopt}; }
Decoded Event(size_t n, TerminalEvent e) { return Decoded{Decoded::kDone, n, e}; }

// A character as a key. Control characters are Ctrl with the key that types them on a PC.
std::optional<TerminalKey> CharacterKey(unsigned char c) {
  // These cases come before the Ctrl+letter range below and win over it: 0x08, 0x09, 0x0A and 0x0D
  // are also Ctrl+H, I, J and M, but are taken as Backspace, Tab and Enter.
  switch (c) {
    case 0x0D:
    case 0x0A: return TerminalKey{keys::kEnter};
    case 0x09: return TerminalKey{keys::kTab};
    case 0x08:
    case 0x7F: return TerminalKey{keys::kBackspace};
    case 0x00: return TerminalKey{KeyForCharacter('2')->key, false, true};
    case 0x1C: return TerminalKey{KeyForCharacter('\\')->key, false, true};
    case 0x1D: return TerminalKey{KeyForCharacter(']')->key, false, true};
    case 0x1E: return TerminalKey{KeyForCharacter('6')->key, false, true};
    case 0x1F: return TerminalKey{KeyForCharacter('-')->key, false, true};
    default: break;
  }
  // 0x03 gives 'a' + 3 - 1 = 'c', so Ctrl+C.
  if (c >= 0x01 && c <= 0x1A)
    return TerminalKey{KeyForCharacter(static_cast<char>('a' + c - 1))->key, false, true};
  if (c >= 0x20 && c < 0x7F) {
    const auto typed = KeyForCharacter(static_cast<char>(c));
    if (typed) return TerminalKey{typed->key, typed->shifted};
  }
  return std::nullopt;  // other bytes (UTF-8 of characters no PC key types)
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
TerminalKey WithModifiers(PcKey key, int param) {
  // A parameter of 6 gives bits 5, Shift and Ctrl. A missing parameter arrives as 0 or 1 and means
  // no modifiers.
  const int bits = param > 1 ? param - 1 : 0;
  return TerminalKey{key, (bits & 1) != 0, (bits & 4) != 0, (bits & 2) != 0};
}

// The final letter of CSI or SS3 cursor and function key sequences.
std::optional<PcKey> LetterKey(char final) {
  switch (final) {
    case 'A': return keys::kUp;
    case 'B': return keys::kDown;
    case 'C': return keys::kRight;
    case 'D': return keys::kLeft;
    case 'H': return keys::kHome;
    case 'F': return keys::kEnd;
    case 'E': return keys::kKp5;
    case 'P': return FunctionKey(1);
    case 'Q': return FunctionKey(2);
    case 'R': return FunctionKey(3);
    case 'S': return FunctionKey(4);
    default: return std::nullopt;
  }
}

// The number of CSI n ~ sequences.
std::optional<PcKey> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7: return keys::kHome;
    case 2: return keys::kIns;
    case 3: return keys::kDel;
    case 4:
    case 8: return keys::kEnd;
    case 5: return keys::kPgUp;
    case 6: return keys::kPgDn;
    case 23: return keys::kF11;
    case 24: return keys::kF12;
    default: break;
  }
  // The numbering has a gap at 16: 15 is F5 and 17 is F6, hence the two offsets.
  if (n >= 11 && n <= 15) return FunctionKey(n - 10);
  if (n >= 17 && n <= 21) return FunctionKey(n - 11);
  return std::nullopt;
}

std::vector<int> Parameters(std::string_view s) {
  // Starts with one 0 so that the first parameter can be read even from an empty body. "1;5" gives
  // {1, 5}; other characters, such as the '<' of a mouse report, are skipped.
  std::vector<int> params{0};
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      // Further digits are ignored once the value reaches 100000, so it stays below 1000000 and
      // cannot overflow.
      if (params.back() < 100000) params.back() = params.back() * 10 + (c - '0');
    } else if (c == ';') {
      params.push_back(0);
    }
  }
  return params;
}

// The kitty protocol's numbers for keys beyond the characters.
std::optional<PcKey> KittyFunctionalKey(int code) {
  switch (code) {
    case 27: return keys::kEsc;
    case 13: return keys::kEnter;
    case 9: return keys::kTab;
    case 127: return keys::kBackspace;
    case 57358: return keys::kCapsLock;
    case 57359: return keys::kScrollLock;
    case 57360: return keys::kNumLock;
    case 57409: return KeyByName("KP.");
    case 57410: return keys::kKpSlash;
    case 57411: return keys::kKpStar;
    case 57412: return keys::kKpMinus;
    case 57413: return keys::kKpPlus;
    case 57414: return keys::kKpEnter;
    case 57417: return KeyByName("KP4");  // the keypad's keys with Num Lock off
    case 57418: return KeyByName("KP6");
    case 57419: return KeyByName("KP8");
    case 57420: return KeyByName("KP2");
    case 57421: return KeyByName("KP9");
    case 57422: return KeyByName("KP3");
    case 57423: return KeyByName("KP7");
    case 57424: return KeyByName("KP1");
    case 57425: return KeyByName("KP0");
    case 57426: return KeyByName("KP.");
    case 57427: return keys::kKp5;
    case 57441: return keys::kLShift;
    case 57442: return keys::kLCtrl;
    case 57443: return keys::kLAlt;
    case 57447: return keys::kRShift;
    case 57448: return keys::kRCtrl;
    case 57449: return keys::kRAlt;
    default: break;
  }
  // 57399 is KP0 and 57408 is KP9.
  if (code >= 57399 && code <= 57408) return KeyByName("KP" + std::to_string(code - 57399));
  if (code >= 0x20 && code < 0x7F) {
    if (const auto typed = KeyForCharacter(static_cast<char>(code))) return typed->key;
  }
  return std::nullopt;
}

// "a:b;c:d;e" as numbers: fields by ';', their parts by ':'; a missing number is 0.
std::vector<std::vector<int>> KittyFields(std::string_view s) {
  // Each field is created with one part, so f[0][0] exists even for an empty body. "97;5:3" gives
  // {{97}, {5, 3}}.
  std::vector<std::vector<int>> fields{{0}};
  for (char c : s) {
    if (c == ';') {
      fields.push_back({0});
    } else if (c == ':') {
      fields.back().push_back(0);
    } else if (c >= '0' && c <= '9' && fields.back().back() < 10000000) {
      fields.back().back() = fields.back().back() * 10 + (c - '0');
    }
  }
  return fields;
}

// A key of the kitty protocol: its event type is the second part of the modifier field.
std::optional<TerminalEvent> KittyKey(std::optional<PcKey> key, const std::vector<std::vector<int>>& f) {
  if (!key) return std::nullopt;
  // A missing event type means a press, so "97" and "97;1:1" are both A going down and "97;1:3" is
  // A going up. The modifier part f[1][0] is not used, since modifiers arrive as keys of their
  // own.
  const int event = f.size() > 1 && f[1].size() > 1 ? f[1][1] : 1;
  TerminalKey k{*key};
  k.reported = event == 3 ? TerminalKey::Reported::kUp
             : event == 2 ? TerminalKey::Reported::kRepeat
                          : TerminalKey::Reported::kDown;
  return k;
}

std::optional<TerminalEvent> SgrMouse(const std::vector<int>& p, bool press) {
  if (p.size() < 3 || p[1] < 1 || p[2] < 1) return std::nullopt;
  TerminalMouse m{p[1] - 1, p[2] - 1};
  const int code = p[0];
  const bool motion = (code & 32) != 0;
  const bool wheel = (code & 64) != 0;
  const int low = code & 3;
  if (wheel) {
    // Buttons 4 and 5 turn the wheel up and down (6 and 7, sideways, move nothing).
    if (press && !motion && low < 2) m.wheel = low == 0 ? -1 : 1;
    return m;
  }
  if (!motion && low != 3) {
    constexpr int kPcButton[3] = {0, 2, 1};  // the terminal counts left, middle, right
    m.button = kPcButton[low];
    m.down = press;
  }
  return m;
}

Decoded EventIfAny(size_t used, std::optional<TerminalEvent> e) { return e ? Event(used, *e) : Used(used); }

// s starts after "ESC [". `kitty`: the terminal reports releases, so the short forms of
// sequences (no modifiers, a press) are presses of exactly that key.
Decoded Csi(std::string_view s, bool kitty) {
  if (!s.empty() && s[0] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
    // The letter is still to come; the 4 bytes used below are ESC, both brackets and the letter.
    if (s.size() < 2) return Incomplete();
    if (s[1] >= 'A' && s[1] <= 'E') return Event(4, TerminalKey{FunctionKey(s[1] - 'A' + 1)});
    return Used(4);
  }
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) <= 0x3F) ++i;
  // No final byte yet. The 2 counts ESC and '[', which s does not include, so the limit applies to
  // the whole sequence.
  if (i == s.size()) return s.size() + 2 > kLongestSequence ? Used(s.size() + 2) : Incomplete();
  const char final = s[i];
  const size_t used = i + 3;
  const std::string_view body = s.substr(0, i);
  // The byte that broke the sequence is kept, as it may start the next one: in ESC [ 1 ESC [ A the
  // first three bytes go and the rest is still read as Up.
  if (final < 0x40 || final > 0x7E) return Used(used - 1);  // not a sequence: drop what came before
  const std::vector<int> p = Parameters(body);
  if (!body.empty() && body[0] == '<') {
    if (final != 'M' && final != 'm') return Used(used);
    if (auto m = SgrMouse(p, final == 'M')) return Event(used, *m);
    return Used(used);
  }
  if (!body.empty() && body[0] == '?' && final == 'u') return Event(used, KittyKeyboardReply{});
  // Must come before the key lookups, or a reply whose final letter matches a cursor or function
  // key would be taken for that key.
  if (!body.empty() && (body[0] < '0' || body[0] > ';')) return Used(used);  // private replies
  // A final 'u' or a ':' marks the protocol's own form even when the flag is off. "1;1:3A" is Up
  // released; with the flag on, a bare "A" is Up pressed.
  if (kitty || final == 'u' || body.find(':') != std::string_view::npos) {
    const auto f = KittyFields(body);
    const std::optional<PcKey> key = final == 'u'   ? KittyFunctionalKey(f[0][0])
                                     : final == '~' ? TildeKey(f[0][0])
                                                    : LetterKey(final);
    return EventIfAny(used, KittyKey(key, f));
  }
  // "1;5A" is Ctrl+Up and "5~" is a plain PgUp.
  const int modifiers = p.size() > 1 ? p[1] : 1;
  if (final == '~') {
    if (auto k = TildeKey(p[0])) return Event(used, WithModifiers(*k, modifiers));
    return Used(used);
  }
  if (final == 'Z') return Event(used, TerminalKey{keys::kTab, true});
  if (auto k = LetterKey(final)) return Event(used, WithModifiers(*k, modifiers));
  return Used(used);
}

// Decodes the item at the front of s, which must not be empty. The prefixes ESC, ESC [ and ESC O
// are ambiguous: each may be typed keys or the start of a sequence, and only at_timeout settles
// them as keys.
Decoded DecodeOne(std::string_view s, bool at_timeout, bool kitty) {
  const auto c = static_cast<unsigned char>(s[0]);
  if (c != kEscChar) {
    if (auto k = CharacterKey(c)) return Event(1, *k);
    return Used(1);
  }
  if (s.size() == 1) return at_timeout ? Event(1, TerminalKey{keys::kEsc}) : Incomplete();
  const char c1 = s[1];
  if (c1 == '[') {
    const Decoded d = Csi(s.substr(2), kitty);
    if (d.kind == Decoded::kIncomplete && at_timeout) {
      if (s.size() == 2) return Event(2, TerminalKey{KeyForCharacter('[')->key, false, false, true});
      // A longer sequence that never got its end is dropped whole, so that its digits are not
      // typed as text.
      return Used(s.size());
    }
    return d;
  }
  if (c1 == 'O') {
    if (s.size() == 2) {
      if (!at_timeout) return Incomplete();
      return Event(2, TerminalKey{KeyForCharacter('o')->key, true, false, true});
    }
    if (auto k = LetterKey(s[2])) {
      if (kitty) return EventIfAny(3, KittyKey(k, {}));
      return Event(3, TerminalKey{*k});
    }
    // Only two bytes are used, so the third is decoded on its own: ESC O x is Alt+Shift+O, then x.
    return Event(2, TerminalKey{KeyForCharacter('o')->key, true, false, true});
  }
  if (c1 == kEscChar) return Event(1, TerminalKey{keys::kEsc});  // the second one starts anew
  // ESC before a character is Alt with that key.
  if (auto k = CharacterKey(static_cast<unsigned char>(c1))) {
    k->alt = true;
    return Event(2, *k);
  }
  // The byte after ESC has no key. It stays in the buffer, and the next round drops it.
  return Event(1, TerminalKey{keys::kEsc});
}

}  // namespace

// Returns the number of bytes taken, which Feed needs to date the remainder. The views point into
// pending_, so it is erased only after the loop.
size_t TerminalInputDecoder::Decode(bool at_timeout, std::vector<TerminalEvent>& out) {
  size_t at = 0;
  while (at < pending_.size()) {
    const Decoded d = DecodeOne(std::string_view(pending_).substr(at), at_timeout, reports_releases_);
    if (d.kind == Decoded::kIncomplete) break;
    if (d.event) out.push_back(*d.event);
    at += d.used;
  }
  pending_.erase(0, at);
  return at;
}

// Bytes that merely lengthen an undecided sequence do not restart its wait: with ESC at 0 ms and
// '[' at 30 ms, the timeout is still due at 40 ms.
void TerminalInputDecoder::Feed(std::string_view bytes, Clock::time_point now,
                                std::vector<TerminalEvent>& out) {
  if (bytes.empty()) return;
  const bool was_pending = !pending_.empty();
  pending_.append(bytes);
  // The wait is counted from the arrival of what is left undecided.
  if (Decode(false, out) > 0 || !was_pending) pending_since_ = now;
}

// Has to be called regularly, also when no bytes arrive, or a lone Esc would stay in the buffer
// until the next key.
void TerminalInputDecoder::Expire(Clock::time_point now, std::vector<TerminalEvent>& out) {
  if (!pending_.empty() && now - pending_since_ >= kEscTimeout) Decode(true, out);
}

}  // namespace quirn::host
