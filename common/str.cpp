// Copy-on-write byte string: sharing, private copies and growth.
#include "common/str.h"

#include <cassert>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Common {

// Implements a byte string whose copies share one heap buffer and one counter until one of them
// changes. Edits go through ensureCapacity, which makes the object sole owner of a large enough
// buffer before it is written to; decRefCount gives up a share and frees the buffer with the last
// one. A counter exists even while _str is null. _capacity leaves out the terminating 0, so a
// buffer has _capacity + 1 bytes.
const String String::emptyString;

String::String() : _str(nullptr), _len(0), _refCount(new int(1)), _capacity(0) {
}

String::String(const char *str, int len) : _str(nullptr), _len(0), _refCount(new int(1)), _capacity(0) {
	if (str && len != 0) {
		if (len < 0)
			len = (int)strlen(str);
		if (len > 0) {
			_str = (char *)calloc(len + 1, 1);
			memcpy(_str, str, len);
			_len = _capacity = len;
		} else {
			// An empty C string gets its own one-byte buffer.
			_str = (char *)calloc(1, 1);
		}
	}
}

String::String(const String &str) : _str(str._str), _len(str._len), _refCount(str._refCount), _capacity(str._capacity) {
	++(*_refCount);
}

String::~String() {
	decRefCount();
}

// The members still point at the old buffer and counter afterwards, so a caller that lives on must
// replace them before the string is used again.
void String::decRefCount() {
	--(*_refCount);
	if (*_refCount <= 0) {
		delete _refCount;
		free(_str);
	}
}

String &String::operator=(const String &str) {
	// Taking the new share first keeps self-assignment alive: the count goes 1, 2, 1 and nothing
	// is freed.
	++(*str._refCount);
	decRefCount();
	_str = str._str;
	_len = str._len;
	_refCount = str._refCount;
	_capacity = str._capacity;
	return *this;
}

String &String::operator=(const char *str) {
	int len = str ? (int)strlen(str) : 0;
	if (len > 0) {
		// The source may live in our own buffer, which ensureCapacity may free.
		if (_str && str >= _str && str <= _str + _capacity) {
			String copy(str, len);
			return *this = copy;
		}
		ensureCapacity(len, false);
		memcpy(_str, str, len + 1);
		_len = len;
	} else if (_len > 0) {
		decRefCount();
		_refCount = new int(1);
		_str = nullptr;
		_len = _capacity = 0;
	}
	return *this;
}

String &String::operator=(char c) {
	ensureCapacity(1, false);
	_str[0] = c;
	_str[1] = 0;
	_len = 1;
	return *this;
}

String &String::operator+=(const char *str) {
	int len = str ? (int)strlen(str) : 0;
	if (len > 0) {
		if (_str && str >= _str && str <= _str + _capacity) {
			String copy(str, len);
			return *this += copy;
		}
		ensureCapacity(_len + len, true);
		memcpy(_str + _len, str, len + 1);
		_len += len;
	}
	return *this;
}

String &String::operator+=(const String &str) {
	int len = str._len;
	if (len > 0) {
		// Appending a string to itself (or to a sharer) must survive the reallocation.
		String keep(str);
		// If str shares this buffer, keep has raised the count to at least 2, so ensureCapacity
		// allocates anew even when there is room, and the old bytes stay readable through keep.
		ensureCapacity(_len + len, true);
		memcpy(_str + _len, keep._str, len);
		_len += len;
		_str[_len] = 0;
	}
	return *this;
}

String &String::operator+=(char c) {
	ensureCapacity(_len + 1, true);
	_str[_len++] = c;
	_str[_len] = 0;
	return *this;
}

// strcmp stops at the first 0 byte, so strings of different size() can compare equal.
bool String::operator==(const String &x) const {
	return strcmp(c_str(), x.c_str()) == 0;
}

bool String::operator==(const char *x) const {
	assert(x != 0);
	return strcmp(c_str(), x) == 0;
}

bool String::operator!=(const String &x) const {
	return strcmp(c_str(), x.c_str()) != 0;
}

bool String::operator!=(const char *x) const {
	assert(x != 0);
	return strcmp(c_str(), x) != 0;
}

bool String::operator<(const String &x) const {
	return strcmp(c_str(), x.c_str()) < 0;
}

bool String::operator<=(const String &x) const {
	return strcmp(c_str(), x.c_str()) <= 0;
}

bool String::operator>(const String &x) const {
	return strcmp(c_str(), x.c_str()) > 0;
}

bool String::operator>=(const String &x) const {
	return strcmp(c_str(), x.c_str()) >= 0;
}

bool String::hasPrefix(const char *x) const {
	assert(x != 0);
	const char *y = c_str();
	while (*x && *x == *y) {
		++x;
		++y;
	}
	return *x == 0;
}

bool String::hasSuffix(const char *x) const {
	assert(x != 0);
	const int xLen = (int)strlen(x);
	if (xLen > _len)
		return false;
	return memcmp(c_str() + _len - xLen, x, xLen) == 0;
}

char String::operator[](int idx) const {
	assert(_str && idx >= 0 && idx < _len);
	return _str[idx];
}

void String::deleteLastChar() {
	if (_len >= 1) {
		ensureCapacity(_len - 1, true);
		_str[--_len] = 0;
	}
}

void String::deleteChar(int pos) {
	if (pos < 0 || pos >= _len)
		return;
	ensureCapacity(_len - 1, true);
	// The tail moves with its terminator: deleting position 1 of "abcd" moves 3 bytes, c, d and 0.
	memmove(_str + pos, _str + pos + 1, _len - pos);
	--_len;
}

void String::insertChar(char c, int pos) {
	if (pos < 0 || pos > _len)
		return;
	ensureCapacity(_len + 1, true);
	// Counting the new byte first makes _len - pos cover the old tail and its terminator.
	++_len;
	memmove(_str + pos + 1, _str + pos, _len - pos);
	_str[pos] = c;
}

void String::clear() {
	if (_capacity) {
		decRefCount();
		_refCount = new int(1);
		_str = nullptr;
		_len = _capacity = 0;
	}
}

void String::toLowercase() {
	if (_str == nullptr || _len == 0)
		return;
	ensureCapacity(_len, true);
	// The cast is needed because tolower is undefined for negative values other than EOF.
	for (int i = 0; i < _len; ++i)
		_str[i] = (char)tolower((unsigned char)_str[i]);
}

void String::toUppercase() {
	if (_str == nullptr || _len == 0)
		return;
	ensureCapacity(_len, true);
	for (int i = 0; i < _len; ++i)
		_str[i] = (char)toupper((unsigned char)_str[i]);
}

// With keep false a reallocation resets _len to 0 but the early return leaves it alone, so such
// callers set _len themselves.
void String::ensureCapacity(int newLen, bool keep) {
	if (_capacity >= newLen && *_refCount == 1)
		return;

	// A shared buffer that is large enough is copied at its old capacity; otherwise 32 spare bytes
	// are added. Appending a char to a full 5-byte string asks for 6 and gets 38.
	const int newCapacity = (_capacity >= newLen) ? _capacity : newLen + 32;
	char *newStr = (char *)calloc(newCapacity + 1, 1);

	if (keep && _str)
		memcpy(newStr, _str, _len + 1);
	else
		_len = 0;

	// The old buffer may be freed here, so its text has to be copied before this.
	decRefCount();
	_refCount = new int(1);
	_capacity = newCapacity;
	_str = newStr;
}

String operator+(const String &x, const String &y) {
	// temp shares x's buffer until the append gives it a private one, so x keeps its text.
	String temp(x);
	temp += y;
	return temp;
}

String operator+(const char *x, const String &y) {
	String temp(x);
	temp += y;
	return temp;
}

String operator+(const String &x, const char *y) {
	String temp(x);
	temp += y;
	return temp;
}

bool operator==(const char *x, const String &y) {
	return y == x;
}

bool operator!=(const char *x, const String &y) {
	return y != x;
}

} // End of namespace Common
