#include "cli_words.h"

#include <clocale>
#include <string_view>

#ifdef ZARVEL_NLS
#include <libintl.h>
#include <unistd.h>

#include <climits>
#endif

namespace zarvel::cli {
namespace {

constexpr char kDomain[] = "zarvel-cli";

thread_local bool tEnglish = false;

#ifdef ZARVEL_NLS
// The folder of the running program, from /proc; empty when unknown.
std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (size <= 0) return {};
  const std::string_view whole(path, static_cast<std::size_t>(size));
  const std::size_t slash = whole.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(whole.substr(0, slash));
}

// Where the catalogues are: <folder>/../share/locale when it holds ours.
std::string LocaleFolder() {
  const std::string folder = ProgramFolder();
  if (!folder.empty()) {
    const std::string beside = folder + "/../share/locale";
    const std::string ours = beside + "/zh_CN/LC_MESSAGES/" + kDomain + ".mo";
    if (::access(ours.c_str(), R_OK) == 0) return beside;
  }
  return ZARVEL_LOCALE_DIR;
}
#endif

// The length of the placeholder at text[at] ("%s", or "%N$s" for the Nth
// value), 0 when there is none; *index is the value it stands for, *next
// the value the next "%s" takes.
std::size_t Placeholder(std::string_view text, std::size_t at, std::size_t* next,
                        std::size_t* index) {
  const std::string_view rest = text.substr(at);
  if (rest.substr(0, 2) == "%s") {
    *index = (*next)++;
    return 2;
  }
  if (rest.size() >= 4 && rest[0] == '%' && rest[1] >= '1' && rest[1] <= '9' &&
      rest.substr(2, 2) == "$s") {
    *index = static_cast<std::size_t>(rest[1] - '1');
    return 4;
  }
  return 0;
}

}  // namespace

void StartWords() {
#ifdef ZARVEL_NLS
  std::setlocale(LC_ALL, "");
  // Numbers keep the C form; NC data is bytes and never goes through the
  // locale.
  std::setlocale(LC_NUMERIC, "C");
  ::bindtextdomain(kDomain, LocaleFolder().c_str());
  ::bind_textdomain_codeset(kDomain, "UTF-8");
#endif
}

const char* Words(const char* english) {
#ifdef ZARVEL_NLS
  if (!tEnglish) return ::dgettext(kDomain, english);
#endif
  return english;
}

namespace {

// `text` with its placeholders replaced by `values`.
std::string Insert(std::string_view text, std::initializer_list<std::string> values) {
  std::string out;
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t index = 0;
    const std::size_t length = Placeholder(text, i, &next, &index);
    if (length == 0) {
      out += text[i++];
      continue;
    }
    if (index < values.size()) out += values.begin()[index];
    i += length;
  }
  return out;
}

}  // namespace

std::string WordsWith(const char* english, std::initializer_list<std::string> values) {
  return Insert(Words(english), values);
}

std::string WordsForCount(const char* singular, const char* plural, std::uint64_t count,
                          std::initializer_list<std::string> values) {
#ifdef ZARVEL_NLS
  if (!tEnglish) {
    return Insert(::dngettext(kDomain, singular, plural, static_cast<unsigned long>(count)),
                  values);
  }
#endif
  return Insert(count == 1 ? singular : plural, values);
}

EnglishWords::EnglishWords() : m_before(tEnglish) {
  tEnglish = true;
}

EnglishWords::~EnglishWords() {
  tEnglish = m_before;
}

bool WordsInEnglish() {
  return tEnglish;
}

Said SayBoth(const std::function<std::string()>& say) {
  Said said;
  said.people = say();
  EnglishWords english;
  said.english = say();
  return said;
}

}  // namespace zarvel::cli
