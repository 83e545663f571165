#include "cleanup_on_signal.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zarvel::cli {
namespace {

// The files to remove should a signal end the run. A run makes at most a
// working copy and a new program at a time; the handler reads the slots,
// which are changed only while the signals are blocked.
constexpr int kSlots = 8;
char* g_fresh[kSlots] = {};
LocalFileSystem* g_local = nullptr;  // whose ledger ends with the run

#ifndef _WIN32
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCleanupSignals) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &m_saved);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &m_saved, nullptr); }

 private:
  sigset_t m_saved;
};

extern "C" void RemoveFreshAndExit(int sig) {
  for (char* name : g_fresh) {
    if (name) ::unlink(name);
  }
  // Every file operation runs with these signals blocked: none is under way.
  if (g_local) g_local->EndLedgerIfDone();
  ::_exit(128 + sig);
}
#else
// Windows has no signals to block.
struct SignalsBlocked {
  SignalsBlocked() {}
};
#endif

// Both are called with the signals blocked, together with the file
// operation that makes or ends the file, so that no signal comes between.
void Note(const std::string& name) {
  for (char*& slot : g_fresh) {
    if (!slot) {
      slot = ::strdup(name.c_str());
      return;
    }
  }
}

void Forget(const std::string& name) {
  for (char*& slot : g_fresh) {
    if (slot && name == slot) {
      std::free(slot);
      slot = nullptr;
    }
  }
}

}  // namespace

CleanupOnSignal::~CleanupOnSignal() {
  // The file layer whose ledger a signal ends may go after this.
  SignalsBlocked blocked;
  g_local = nullptr;
}

std::unique_ptr<OutputFile> CleanupOnSignal::CreateFresh(const std::string& base,
                                                         Durability durability, std::string* name,
                                                         FileError* error) {
  SignalsBlocked blocked;
  auto out = Inner().CreateFresh(base, durability, name, error);
  if (out) Note(*name);
  return out;
}

bool CleanupOnSignal::Replace(const std::string& target, const std::string& replacement,
                              const FileIdentity& expected, FileError* error) {
  // Not stopped halfway: afterwards the file is in place, removed, or kept
  // as the one complete result; in no case is it ours to remove.
  SignalsBlocked blocked;
  const bool replaced = Inner().Replace(target, replacement, expected, error);
  Forget(replacement);
  // The original kept for this replace is the user's now: it is either in
  // place beside the new program, or, should the replace have cut the
  // program, the one original left. What goes again is removed by name.
  if (!m_backup.empty()) Forget(m_backup);
  m_backup.clear();
  return replaced;
}

bool CleanupOnSignal::AddName(const std::string& path, const FileIdentity& expected,
                              const std::string& name, FileError* error) {
  SignalsBlocked blocked;
  const bool added = Inner().AddName(path, expected, name, error);
  if (added) NoteBackup(name);
  return added;
}

bool CleanupOnSignal::MoveToFreeName(const std::string& from, const std::string& to,
                                     FileError* error) {
  SignalsBlocked blocked;
  const bool moved = Inner().MoveToFreeName(from, to, error);
  if (moved) {
    Forget(from);
    NoteBackup(to);
  }
  return moved;
}

// A backup made at its own name: removed, complete or not, should a signal
// come before the replace.
std::unique_ptr<OutputFile> CleanupOnSignal::CreateAt(const std::string& name, FileError* error) {
  SignalsBlocked blocked;
  auto out = Inner().CreateAt(name, error);
  if (out) NoteBackup(name);
  return out;
}

bool CleanupOnSignal::RemoveIfSame(const std::string& path, const FileIdentity& expected) {
  SignalsBlocked blocked;
  const bool removed = Inner().RemoveIfSame(path, expected);
  if (removed) Forget(path);
  return removed;
}

void CleanupOnSignal::NoteBackup(const std::string& name) {
  Note(name);
  m_backup = name;
}

bool CleanupOnSignal::MoveInto(const std::string& from, const std::string& to, FileError* error) {
  SignalsBlocked blocked;
  const bool moved = Inner().MoveInto(from, to, error);
  if (moved) Forget(from);
  return moved;
}

bool CleanupOnSignal::Remove(const std::string& path) {
  SignalsBlocked blocked;
  const bool removed = Inner().Remove(path);
  Forget(path);
  return removed;
}

void InstallSignalCleanup(LocalFileSystem& local) {
#ifndef _WIN32
  g_local = &local;
  struct sigaction action {};
  action.sa_handler = RemoveFreshAndExit;
  sigemptyset(&action.sa_mask);
  for (int sig : kCleanupSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kCleanupSignals) sigaction(sig, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
#else
  (void)local;
#endif
}

}  // namespace zarvel::cli
