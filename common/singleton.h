// Base of the process-wide service objects, created on first use.
#ifndef COMMON_SINGLETON_H
#define COMMON_SINGLETON_H

namespace Common {

// T derives from Singleton<T>; a T with a private constructor names
// Singleton<T> as a friend. The object lives until the process ends.
template<class T>
class Singleton {
public:
	static T &instance() {
		if (!_singleton)
			_singleton = new T();
		return *_singleton;
	}

protected:
	Singleton() {}
	virtual ~Singleton() {}

	static T *_singleton;

private:
	Singleton(const Singleton &);
	Singleton &operator=(const Singleton &);
};

template<class T>
T *Singleton<T>::_singleton = nullptr;

} // End of namespace Common

#endif
