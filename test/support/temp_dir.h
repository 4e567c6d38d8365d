// A temporary folder for tests, removed with everything in it at the end of its scope.
#ifndef TEST_SUPPORT_TEMP_DIR_H
#define TEST_SUPPORT_TEMP_DIR_H

#include <string>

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

private:
	TempDir(const TempDir &);
	TempDir &operator=(const TempDir &);

	std::string _path;
};

} // End of namespace TestSupport

#endif
