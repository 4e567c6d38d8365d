// A temporary folder for tests, removed with everything in it at the end of its scope.
#ifndef TEST_SUPPORT_TEMP_DIR_H
#define TEST_SUPPORT_TEMP_DIR_H

#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

class TempDir {
public:
	TempDir();
	~TempDir();

	// The folder's path, without a trailing slash.
	const std::string &path() const { return _path; }
	// path() + "/" + name.
	std::string file(const std::string &name) const;

	// Writes data to name (relative to the folder), making missing subfolders.
	void writeFile(const std::string &name, const std::string &data) const;
	// The whole file; empty when it cannot be read.
	std::string readFile(const std::string &name) const;
	bool exists(const std::string &name) const;
	void makeDir(const std::string &name) const;
	// A FIFO (named pipe) at name; false when it cannot be made.
	bool makeFifo(const std::string &name) const;

private:
	TempDir(const TempDir &);
	TempDir &operator=(const TempDir &);

	std::string _path;
};

// Runs f on a thread of its own and waits up to ms milliseconds for it to end. When it has
// not, it is blocked on one of the FIFOs (paths): they are opened for writing and closed
// again until it ends, so that it reads their end and the test goes on; false then.
bool endsWithoutBlocking(const std::function<void()> &f, const std::vector<std::string> &fifos, int ms = 3000);

} // End of namespace TestSupport

#endif
