// Growable array with additive growth (32 spare elements per reallocation).
#ifndef COMMON_ARRAY_H
#define COMMON_ARRAY_H

#include <cassert>

namespace Common {

// Elements are copied by assignment; the storage holds _capacity default-constructed
// elements of which the first _size are in use.
template<class T>
class Array {
public:
	typedef T *iterator;
	typedef const T *const_iterator;
	typedef T value_type;

	Array() : _capacity(0), _size(0), _data(nullptr) {}
	Array(const Array &array) : _capacity(0), _size(0), _data(nullptr) {
		*this = array;
	}
	~Array() {
		delete[] _data;
	}

	Array &operator=(const Array &array) {
		if (this == &array)
			return *this;
		delete[] _data;
		_size = array._size;
		_capacity = _size + 32;
		_data = new T[_capacity];
		for (int i = 0; i < _size; i++)
			_data[i] = array._data[i];
		return *this;
	}

	void push_back(const T &element) {
		// The element may live inside this array; keep it across the reallocation.
		if (_size + 1 > _capacity) {
			T copy(element);
			ensureCapacity(_size + 1);
			_data[_size++] = copy;
		} else {
			_data[_size++] = element;
		}
	}

	void push_back(const Array &array) {
		if (this == &array) {
			Array copy(array);
			push_back(copy);
			return;
		}
		ensureCapacity(_size + array._size);
		for (int i = 0; i < array._size; i++)
			_data[_size++] = array._data[i];
	}

	void insert_at(int idx, const T &element) {
		assert(idx >= 0 && idx <= _size);
		T copy(element);
		ensureCapacity(_size + 1);
		for (int i = _size; i > idx; i--)
			_data[i] = _data[i - 1];
		_data[idx] = copy;
		_size++;
	}

	// Removes the element at idx and returns it; later elements move down one.
	T remove_at(int idx) {
		assert(idx >= 0 && idx < _size);
		T tmp = _data[idx];
		for (int i = idx; i < _size - 1; i++)
			_data[i] = _data[i + 1];
		_size--;
		// Release what the freed slot still holds (strings, nested arrays).
		_data[_size] = T();
		return tmp;
	}

	T &operator[](int idx) {
		assert(idx >= 0 && idx < _size);
		return _data[idx];
	}

	const T &operator[](int idx) const {
		assert(idx >= 0 && idx < _size);
		return _data[idx];
	}

	T &front() {
		assert(_size > 0);
		return _data[0];
	}
	const T &front() const {
		assert(_size > 0);
		return _data[0];
	}
	T &back() {
		assert(_size > 0);
		return _data[_size - 1];
	}
	const T &back() const {
		assert(_size > 0);
		return _data[_size - 1];
	}

	int size() const { return _size; }
	bool isEmpty() const { return _size == 0; }

	void clear() {
		delete[] _data;
		_data = nullptr;
		_size = 0;
		_capacity = 0;
	}

	// Grows with default-constructed elements or drops elements from the end.
	void resize(int newSize) {
		assert(newSize >= 0);
		ensureCapacity(newSize);
		for (int i = newSize; i < _size; i++)
			_data[i] = T();
		for (int i = _size; i < newSize; i++)
			_data[i] = T();
		_size = newSize;
	}

	iterator begin() { return _data; }
	iterator end() { return _data + _size; }
	const_iterator begin() const { return _data; }
	const_iterator end() const { return _data + _size; }

protected:
	int _capacity;
	int _size;
	T *_data;

	void ensureCapacity(int len) {
		if (len <= _capacity)
			return;
		T *oldData = _data;
		_capacity = len + 32;
		_data = new T[_capacity];
		for (int i = 0; i < _size; i++)
			_data[i] = oldData[i];
		delete[] oldData;
	}
};

} // End of namespace Common

#endif
