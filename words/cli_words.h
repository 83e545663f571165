#pragma once

// zarvel-cli's own words in the user's language (gettext, domain
// "zarvel-cli"; catalogues in po/).
//
// Every sentence zarvel-cli writes of its own goes through Words() or
// WordsWith(), its English text being the key; a text kept in a constant is
// marked N_("...") where it is defined and passed through Words() where it
// is written. To add a message:
//   1. write it as Words("...") or WordsWith("... %s ...", {value}), or
//      WordsForCount("... %s lift", "... %s lifts", n, {value}) where a
//      count decides the form;
//   2. run `bash scripts/update-po`, which collects the texts into
//      po/zarvel-cli.pot and merges them into po/zh_CN.po;
//   3. translate the new entries of po/zh_CN.po (and clear any "fuzzy").
// scripts/test.d/12-cli-words.sh fails while an entry is untranslated or
// fuzzy, and checks zarvel-cli's lines under C and zh_CN.UTF-8.
//
// Not translated: the --json keys, the kind names of the checks
// (rapid-at-depth, ...), and the dialog's own texts, which are Chinese
// everywhere. Without gettext (the Windows build) every text is English.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

// Marks a text for the catalogue where it is defined; it is looked up where
// it is written.
#define N_(text) text

namespace zarvel::cli {

// Takes the user's locale for the messages and the C library's texts (the
// cause of a file error), keeps numbers in the C form, and finds the
// catalogues: beside the program (../share/locale from its folder, which is
// the build tree's and the installed layout alike), else the installed ones.
// Does nothing without gettext (Windows keeps the C locale, and English).
void StartWords();

// The user's words for `english`; `english` itself where there are none.
const char* Words(const char* english);

// Words(english) with each "%s" replaced by the next of `values`, or "%N$s"
// by the Nth. The values are inserted as they are (file names are bytes).
std::string WordsWith(const char* english, std::initializer_list<std::string> values);

// WordsWith for a sentence whose form follows `count`: `singular` when it
// is 1 in English, the form the user's language has for it elsewhere.
std::string WordsForCount(const char* singular, const char* plural, std::uint64_t count,
                          std::initializer_list<std::string> values);

// While one lives, the words on this thread are English whatever the
// locale, the C library's causes of file errors too: for what a script
// reads (--json).
class EnglishWords {
 public:
  EnglishWords();
  ~EnglishWords();
  EnglishWords(const EnglishWords&) = delete;
  EnglishWords& operator=(const EnglishWords&) = delete;

 private:
  bool m_before;
};

// Whether an EnglishWords lives on this thread.
bool WordsInEnglish();

// A sentence as people read it (their language) and as a script reads it
// (English). The dialog's texts are the same in both.
struct Said {
  Said() = default;
  Said(std::string same) : people(same), english(std::move(same)) {}
  Said(const char* same) : Said(std::string(same)) {}
  std::string people;
  std::string english;
};

// What `say` says in the user's language and in English.
Said SayBoth(const std::function<std::string()>& say);

}  // namespace zarvel::cli
