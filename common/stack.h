// Bounded stack of at most MAX_SIZE elements held in place.
#ifndef COMMON_STACK_H
#define COMMON_STACK_H

#include <cassert>

namespace Common {

// Meant for pointers and plain values: an empty slot holds T() (0 for pointers).
template<class T, int MAX_SIZE>
class FixedStack {
protected:
	T _stack[MAX_SIZE];
	int _size;

public:
	FixedStack() : _stack(), _size(0) {}

	void push(const T &x) {
		assert(_size < MAX_SIZE);
		_stack[_size++] = x;
	}

	// Returns the element that was on top and empties its slot.
	T pop() {
		assert(_size > 0);
		T tmp = _stack[--_size];
		_stack[_size] = T();
		return tmp;
	}

	// The element on top, or T() when the stack is empty.
	T top() const {
		if (_size > 0)
			return _stack[_size - 1];
		return T();
	}

	int size() const { return _size; }

	// The bound is the capacity, not the number in use.
	T &operator[](int i) {
		assert(0 <= i && i < MAX_SIZE);
		return _stack[i];
	}
	const T &operator[](int i) const {
		assert(0 <= i && i < MAX_SIZE);
		return _stack[i];
	}
};

} // End of namespace Common

#endif
