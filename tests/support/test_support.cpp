/*
 * Gives tests their temporary folders, file access and runs of programs. Run forks a child, joins
 * it to three pipes and hands it to ExecInChild, which sets directory and environment and replaces
 * the process; the parent then feeds input and collects output until both output pipes are at
 * their end. RunDetached wraps its command in a shell line and passes that to Run. In the test
 * process itself, failures to set things up are thrown as std::runtime_error.
 */
#include "tests/support/test_support.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace quirn::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "quirn-test-XXXXXX").string();
  // mkdtemp overwrites the six X in place, so the string holds the real name only after the call.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error-code overloads are used because an exception leaving a destructor would end the test
  // program.
  std::error_code ec;
  // Tests make files read-only; give write access back so everything can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

WorkingDirectory::WorkingDirectory(const std::string& path) {
  char buf[4096];
  if (!::getcwd(buf, sizeof buf)) throw std::runtime_error("getcwd failed");
  previous_ = buf;
  // When this throws, the destructor does not run, and none is needed: the directory has not
  // changed.
  if (::chdir(path.c_str()) != 0) throw std::runtime_error("cannot enter " + path);
}

WorkingDirectory::~WorkingDirectory() {
  if (::chdir(previous_.c_str()) != 0) std::abort();  // every later test would run elsewhere
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  // For an empty file this sets the stream's fail bit, yet str() still gives the empty string.
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link whose target is missing counts as not there.
  return ::stat(path.c_str(), &st) == 0;
}

std::string BinPath(const std::string& name) { return std::string(QUIRN_BIN_DIR) + "/" + name; }

void ExecInChild(const std::vector<std::string>& argv, const std::string& cwd,
                 const std::map<std::string, std::string>& env) {
  // Done before execv, so a relative argv[0] is looked up from `cwd`. The environment changes
  // below touch the child's copy alone.
  if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) _exit(126);
  for (const auto& [k, v] : env) {
    if (v.empty())
      ::unsetenv(k.c_str());
    else
      ::setenv(k.c_str(), v.c_str(), 1);
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // execv finds the end of the arguments by this null pointer. It does not search PATH, so argv[0]
  // must be a path.
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  _exit(127);
}

RunResult Run(const std::vector<std::string>& argv, const std::string& cwd,
              const std::map<std::string, std::string>& env, const std::string& input) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe(in_pipe) || ::pipe(out_pipe) || ::pipe(err_pipe)) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    // A write end of the input pipe left open in the child would keep it from ever seeing the end
    // of its own input.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
    ExecInChild(argv, cwd, env);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  RunResult r;
  size_t written = 0;
  // With nothing to feed, closing the pipe at once lets the child read end of file.
  if (input.empty()) {
    ::close(in_pipe[1]);
    in_pipe[1] = -1;
  }
  pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_pipe[1], POLLOUT, 0}};
  int open_outputs = 2;
  // Ends when both outputs are closed, not when the child exits; a descendant that still holds one
  // of them keeps the loop going.
  while (open_outputs > 0) {
    const nfds_t n = in_pipe[1] >= 0 ? 3 : 2;
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // POLLHUP alone also leads to a read, since the 0 it returns is what closes the pipe and
      // lowers the count.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[65536];
      const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_outputs;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(got));
      }
    }
    if (in_pipe[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t put = ::write(in_pipe[1], input.data() + written, input.size() - written);
      // A write may take just part of the input, so `written` marks where the next one goes on.
      if (put > 0) written += static_cast<size_t>(put);
      if (put <= 0 || written == input.size()) {
        ::close(in_pipe[1]);
        in_pipe[1] = -1;
        fds[2].fd = -1;
      }
    }
  }
  // Reached with the pipe open when the child closed its outputs before taking all of the input.
  if (in_pipe[1] >= 0) ::close(in_pipe[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An exit with 3 gives 3; death by SIGKILL, signal 9, gives 137.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

RunResult RunDetached(const std::vector<std::string>& argv, const std::string& cwd,
                      const std::map<std::string, std::string>& env, const std::string& out) {
  // $0 of the shell's text is the output file. A run that would hang is killed after 30 s.
  const std::string run = "exec setsid timeout --preserve-status -s KILL 30 \"$@\" </dev/null";
  // Passing the file name as $0 instead of pasting it into the command spares any quoting of
  // blanks or special characters. Without a file, "sh" merely fills that place so that argv begins
  // at $1.
  std::vector<std::string> shell = {"/bin/sh", "-c", out.empty() ? run : run + " >\"$0\"", out.empty() ? "sh" : out};
  shell.insert(shell.end(), argv.begin(), argv.end());
  std::map<std::string, std::string> no_window = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  // Applied after the two empty defaults, so a DISPLAY given by the caller wins over its removal.
  for (const auto& [k, v] : env) no_window[k] = v;
  return Run(shell, cwd, no_window);
}

}  // namespace quirn::test
