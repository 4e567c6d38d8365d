// Platform mutexes wrapped for ownership and scoped locking.
#ifndef COMMON_MUTEX_H
#define COMMON_MUTEX_H

#include "common/system.h"

namespace Common {

// Owns one platform mutex; the thread that holds it may lock it again.
class Mutex {
public:
	Mutex();
	~Mutex();

	void lock();
	void unlock();

	OSystem::MutexRef getRef() const { return _mutex; }

private:
	Mutex(const Mutex &);
	Mutex &operator=(const Mutex &);

	OSystem::MutexRef _mutex;
};

// Holds a mutex for the length of a scope. With a name, each locking and unlocking is
// logged at debug level 6.
class StackLock {
public:
	explicit StackLock(OSystem::MutexRef mutex, const char *mutexName = 0);
	explicit StackLock(const Mutex &mutex, const char *mutexName = 0);
	~StackLock();

private:
	StackLock(const StackLock &);
	StackLock &operator=(const StackLock &);

	void lock();
	void unlock();

	OSystem::MutexRef _mutex;
	const char *_mutexName;
};

} // End of namespace Common

#endif
