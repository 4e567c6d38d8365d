// Platform mutexes wrapped for ownership and scoped locking.
#include "common/mutex.h"

#include "common/debug.h"

namespace Common {

// Wraps the mutex calls of the OSystem instance: a Mutex owns its handle from construction to
// destruction, while a StackLock borrows one and holds it locked for its own lifetime.
Mutex::Mutex() {
	_mutex = OSystem::instance()->createMutex();
}

Mutex::~Mutex() {
	OSystem::instance()->deleteMutex(_mutex);
}

void Mutex::lock() {
	OSystem::instance()->lockMutex(_mutex);
}

void Mutex::unlock() {
	OSystem::instance()->unlockMutex(_mutex);
}

StackLock::StackLock(OSystem::MutexRef mutex, const char *mutexName)
    : _mutex(mutex), _mutexName(mutexName) {
	lock();
}

// Only the handle is kept, so the Mutex must outlive this lock.
StackLock::StackLock(const Mutex &mutex, const char *mutexName)
    : _mutex(mutex.getRef()), _mutexName(mutexName) {
	lock();
}

StackLock::~StackLock() {
	unlock();
}

void StackLock::lock() {
	// Logged before the call, so a thread stuck waiting has already named its mutex.
	if (_mutexName)
		debug(6, "Locking mutex %s", _mutexName);
	OSystem::instance()->lockMutex(_mutex);
}

void StackLock::unlock() {
	if (_mutexName)
		debug(6, "Unlocking mutex %s", _mutexName);
	OSystem::instance()->unlockMutex(_mutex);
}

} // End of namespace Common
