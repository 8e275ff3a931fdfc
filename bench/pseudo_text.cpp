/*
 * Draws words with a probability that falls with their rank in the vocabulary, then adds
 * punctuation, line breaks and paragraph breaks until the wanted size is reached. One Random feeds
 * both the vocabulary and the text, so the seed and the sequence of draws fix the output. Adding,
 * removing or moving a draw changes the text for the same seed, and with it the benchmarks' input.
 */
#include "bench/pseudo_text.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quirn::bench {

namespace {

class Random {
 public:
  // Seed 0 gives state 1. A zero state would stay zero for ever, since Next only shifts and XORs
  // it.
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
  // Keeps the top 53 bits and divides by 2^53, so the result is at least 0 and below 1.
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

 private:
  uint64_t state_;
};

// The most frequent words of English, then made-up words of one to four syllables.
std::vector<std::string> Vocabulary(Random& random) {
  std::vector<std::string> words = {
      "the",   "of",   "and",  "to",     "a",    "in",    "is",   "it",    "you",   "that",
      "he",    "was",  "for",  "on",     "are",  "with",  "as",   "his",   "they",  "be",
      "at",    "one",  "have", "this",   "from", "or",    "had",  "by",    "not",   "but",
      "what",  "some", "we",   "can",    "out",  "other", "were", "all",   "there", "when",
      "up",    "use",  "your", "how",    "said", "an",    "each", "she",   "which", "do",
      "their", "time", "if",   "will",   "way",  "about", "many", "then",  "them",  "would",
      "write", "like", "so",   "these",  "her",  "long",  "make", "thing", "see",   "him",
      "two",   "has",  "look", "more",   "day",  "could", "go",   "come",  "did",   "number",
      "sound", "no",   "most", "people", "my",   "over",  "know", "water", "than",  "call",
      "first", "who",  "may",  "down",   "side", "been"};
  const char* const onsets[] = {"b", "c", "d", "f",  "g",  "h",  "l",  "m",  "n",  "p",  "r",  "s",
                                "t", "v", "w", "st", "th", "ch", "sh", "pr", "gr", "cl", "tr", ""};
  const char* const vowels[] = {"a", "e", "i", "o", "u", "ea", "ou", "ai", "io", "e", "a", "o"};
  const char* const codas[] = {"", "", "n", "r", "s", "t", "l", "nd", "ng", "st", "ck", "m"};
  while (words.size() < 6000) {
    std::string word;
    const size_t syllables = 1 + random.Below(3) + (random.Below(4) == 0);
    for (size_t s = 0; s < syllables; ++s) {
      word += onsets[random.Below(std::size(onsets))];
      // A vowel group is never empty, so every made-up word has a first letter, which PseudoText
      // needs when it capitalises word[0].
      word += vowels[random.Below(std::size(vowels))];
      word += codas[random.Below(std::size(codas))];
    }
    words.push_back(word);
  }
  return words;
}

}  // namespace

std::string PseudoText(size_t size, uint64_t seed) {
  Random random(seed);
  const std::vector<std::string> words = Vocabulary(random);
  std::vector<double> cumulative(words.size());
  double sum = 0;
  for (size_t rank = 0; rank < words.size(); ++rank) {
    // The running sums start 1, then 1 + 1/2^1.05 = about 1.483. A pick of 1.2 lies between them
    // and selects the second word, "of".
    sum += 1.0 / std::pow(static_cast<double>(rank + 1), 1.05);
    cumulative[rank] = sum;
  }

  std::string text;
  text.reserve(size + 128);
  size_t column = 0;
  bool sentence_start = true;
  size_t sentence_left = 5 + random.Below(15);
  size_t paragraph_left = 3 + random.Below(6);
  while (text.size() < size) {
    const double pick = random.Unit() * sum;
    std::string word = words[static_cast<size_t>(
        std::lower_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin())];
    if (sentence_start) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    sentence_start = false;
    if (--sentence_left == 0) {
      // The index stays within 0 to 2: the division gives 0 for draws 0 to 5 and 1 for 6 and 7,
      // and the comparison adds 1 for one value in eight. A full stop therefore ends about 21
      // sentences in 32.
      word += ".!?"[random.Below(8) / 6 + (random.Below(8) == 0)];
      sentence_start = true;
      sentence_left = 5 + random.Below(15);
    } else if (random.Below(12) == 0) {
      word += ',';
    }
    // The 1 is the blank before the word. At column 60 a word of 11 characters still fits, and one
    // of 12 starts a new line.
    if (column + 1 + word.size() > 72) {
      text += "\r\n";
      column = 0;
    } else if (column > 0) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
    // The paragraph counter goes down only when a sentence has just ended, so a paragraph never
    // breaks inside a sentence.
    if (sentence_start && --paragraph_left == 0) {
      text += "\r\n\r\n";
      column = 0;
      paragraph_left = 3 + random.Below(6);
    }
  }
  // The last pass may overshoot; the cut gives the exact size, even in mid-word or between CR and
  // LF.
  text.resize(size);
  return text;
}

}  // namespace quirn::bench
