// A temporary folder for tests, removed with everything in it at the end of its scope.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace TestSupport {

TempDir::TempDir() {
	const char *base = getenv("TMPDIR");
	std::string pattern = std::string(base && *base ? base : "/tmp") + "/pellmar-test-XXXXXX";
	if (!mkdtemp(&pattern[0])) {
		ADD_FAILURE() << "cannot make a temporary folder from " << pattern << ": " << strerror(errno);
		pattern.clear();
	}
	_path = pattern;
}

TempDir::~TempDir() {
	if (_path.empty())
		return;
	std::error_code ec;
	// Tests may leave read-only folders behind; make them writable so they can go.
	for (auto it = std::filesystem::recursive_directory_iterator(_path, ec);
	     !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
		if (it->is_directory(ec))
			std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
			                             std::filesystem::perm_options::add, ec);
	}
	std::filesystem::permissions(_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
	std::filesystem::remove_all(_path, ec);
}

std::string TempDir::file(const std::string &name) const {
	return _path + "/" + name;
}

void TempDir::writeFile(const std::string &name, const std::string &data) const {
	std::filesystem::path p(file(name));
	std::error_code ec;
	std::filesystem::create_directories(p.parent_path(), ec);
	std::ofstream out(p, std::ios::binary | std::ios::trunc);
	out.write(data.data(), (std::streamsize)data.size());
	if (!out)
		ADD_FAILURE() << "cannot write " << p << ": " << strerror(errno);
}

std::string TempDir::readFile(const std::string &name) const {
	std::ifstream in(file(name), std::ios::binary);
	if (!in)
		return std::string();
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

bool TempDir::exists(const std::string &name) const {
	std::error_code ec;
	return std::filesystem::exists(file(name), ec);
}

void TempDir::makeDir(const std::string &name) const {
	std::error_code ec;
	std::filesystem::create_directories(file(name), ec);
	if (ec)
		ADD_FAILURE() << "cannot make folder " << file(name);
}

bool TempDir::makeFifo(const std::string &name) const {
	return mkfifo(file(name).c_str(), 0644) == 0;
}

bool endsWithoutBlocking(const std::function<void()> &f, const std::vector<std::string> &fifos, int ms) {
	auto done = std::make_shared<std::atomic<bool>>(false);
	std::thread worker([f, done] {
		f();
		*done = true;
	});
	for (int waited = 0; waited < ms && !*done; waited += 5)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	const bool inTime = *done;
	// A reader blocked in open() gets through once a writer opened the FIFO, and reads
	// its end once the writer closed it again.
	for (int tries = 0; tries < 500 && !*done; tries++) {
		for (const std::string &fifo : fifos) {
			const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
			if (fd >= 0)
				close(fd);
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	if (*done)
		worker.join();
	else
		worker.detach();
	return inTime;
}

} // End of namespace TestSupport
