// A temporary folder for tests, removed with everything in it at the end of its scope.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace TestSupport {

// Makes a uniquely named folder, resolves names inside it for the other methods, and deletes it in
// the destructor. An empty _path means that the folder could not be made, and the destructor then
// removes nothing. Failures to make or write something are reported as test failures rather than
// thrown.
TempDir::TempDir() {
	// An unset or empty TMPDIR falls back to /tmp.
	const char *base = getenv("TMPDIR");
	std::string pattern = std::string(base && *base ? base : "/tmp") + "/pellmar-test-XXXXXX";
	// mkdtemp replaces the X's in place, so pattern then holds the real name.
	if (!mkdtemp(&pattern[0])) {
		ADD_FAILURE() << "cannot make a temporary folder from " << pattern << ": " << strerror(errno);
		pattern.clear();
	}
	_path = pattern;
}

TempDir::~TempDir() {
	if (_path.empty())
		return;
	// The error code overloads keep file system errors from throwing out of the destructor.
	std::error_code ec;
	// Tests may leave read-only folders behind; make them writable so they can go.
	for (auto it = std::filesystem::recursive_directory_iterator(_path, ec);
	     !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
		// This must come before the increment, which opens the folder to go down into it.
		if (it->is_directory(ec))
			std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
			                             std::filesystem::perm_options::add, ec);
	}
	// The walk does not visit the top folder itself.
	std::filesystem::permissions(_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
	std::filesystem::remove_all(_path, ec);
}

std::string TempDir::file(const std::string &name) const {
	return _path + "/" + name;
}

void TempDir::writeFile(const std::string &name, const std::string &data) const {
	std::filesystem::path p(file(name));
	std::error_code ec;
	// An error here is not checked, as the open below then fails and is reported.
	std::filesystem::create_directories(p.parent_path(), ec);
	std::ofstream out(p, std::ios::binary | std::ios::trunc);
	out.write(data.data(), (std::streamsize)data.size());
	if (!out)
		ADD_FAILURE() << "cannot write " << p << ": " << strerror(errno);
}

std::string TempDir::readFile(const std::string &name) const {
	std::ifstream in(file(name), std::ios::binary);
	// A missing file and an empty one look the same here; exists() tells them apart.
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

} // End of namespace TestSupport
