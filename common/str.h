// Copy-on-write byte string shared by the whole program.
#ifndef COMMON_STR_H
#define COMMON_STR_H

#include "common/types.h"
#include "common/array.h"

namespace Common {

// A byte string (no character set implied) whose copies share one reference-counted
// buffer; the first change to a shared string gives it a private copy.
// Not synchronised: a string and every string sharing its buffer belong to one thread.
class String {
public:
	// A process-wide empty string, handed out where a reference to nothing is needed.
	static const String emptyString;

	String();
	// A null str or len 0 gives the empty string; len < 0 takes strlen(str), else
	// exactly len bytes are copied (0 bytes among them included).
	String(const char *str, int len = -1);
	String(const String &str);
	virtual ~String();

	String &operator=(const String &str);
	String &operator=(const char *str);
	String &operator=(char c);

	String &operator+=(const char *str);
	String &operator+=(const String &str);
	String &operator+=(char c);

	bool operator==(const String &x) const;
	bool operator==(const char *x) const;
	bool operator!=(const String &x) const;
	bool operator!=(const char *x) const;

	// Byte order of the C strings (content after an embedded 0 byte is ignored).
	bool operator<(const String &x) const;
	bool operator<=(const String &x) const;
	bool operator>(const String &x) const;
	bool operator>=(const String &x) const;

	// The empty C string is a prefix and a suffix of every string.
	bool hasPrefix(const char *x) const;
	bool hasSuffix(const char *x) const;

	// Never null: a string without a buffer hands out an empty C string.
	const char *c_str() const { return _str ? _str : ""; }
	int size() const { return _len; }
	bool isEmpty() const { return _len == 0; }

	// Read access only: writing would bypass copy on write.
	char operator[](int idx) const;

	void deleteLastChar();
	// Positions outside the string are ignored.
	void deleteChar(int pos);
	// pos == size() appends; other positions outside the string are ignored.
	void insertChar(char c, int pos);
	void clear();

	// ASCII only: the program never sets a locale.
	void toLowercase();
	void toUppercase();

protected:
	char *_str;
	int _len;
	int *_refCount;
	int _capacity;

	void ensureCapacity(int newLen, bool keep);
	void decRefCount();
};

String operator+(const String &x, const String &y);
String operator+(const char *x, const String &y);
String operator+(const String &x, const char *y);

bool operator==(const char *x, const String &y);
bool operator!=(const char *x, const String &y);

typedef Array<String> StringList;

} // End of namespace Common

#endif
