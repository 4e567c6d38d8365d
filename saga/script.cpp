// Script modules and their static data, script threads and the scheduler.
#include "saga/script.h"

#include "common/debug.h"
#include "saga/actor.h"
#include "saga/interface.h"
#include "saga/render.h"
#include "saga/rscfile.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace Saga {

// Clearing the pointers makes a second call harmless for both blocks. The loaded mark and the
// sizes are left alone; unloadModules() resets those.
void ModuleData::freeMem() {
	strings.freeMem();
	voiceLUT.freeMem();
	free(moduleBase);
	moduleBase = nullptr;
	free(entryPoints);
	entryPoints = nullptr;
}

// A new thread can't run yet: it has no stack and no address spaces until Script::createThread()
// supplies them.
ScriptThread::ScriptThread() {
	// Members nothing sets read as 0xFEFE, as the games' threads start.
	memset(_threadVars, 0xFE, sizeof(_threadVars));
	_stackBuf = nullptr;
	_stackTopIndex = 0xFEFE;
	_frameIndex = 0xFEFE;
	_moduleBase = nullptr;
	_moduleBaseSize = 0;
	_commonBase = nullptr;
	_staticBase = nullptr;
	_staticSize = 0;
	_voiceLUT = nullptr;
	_strings = nullptr;
	_flags = 0;
	_waitType = (int)0xFEFEFEFE;
	_sleepTime = 0xFEFEFEFE;
	_threadObj = nullptr;
	_returnValue = (int16)0xFEFE;
	_instructionOffset = 0;
	_frameWait = (int)0xFEFEFEFE;
	_module = -1;
	_id = 0;
}

// The stack is all a thread owns. Its module, static and common bases, strings and voice table are
// borrowed from the script and its modules.
ScriptThread::~ScriptThread() {
	free(_stackBuf);
}

// The stack grows downwards: _stackTopIndex names the top element, and an index equal to the
// stack's length means empty.
int16 ScriptThread::stackTop() const {
	if (_stackTopIndex >= kScriptThreadStackLength)
		error("ScriptThread::pop() stack underflow");
	return _stackBuf[_stackTopIndex];
}

void ScriptThread::push(int16 value) {
	if (_stackTopIndex == 0)
		error("ScriptThread::push() stack overflow");
	// A top restored from a damaged frame lies past the stack.
	if (_stackTopIndex > kScriptThreadStackLength)
		error("ScriptThread::pop() stack underflow");
	_stackBuf[--_stackTopIndex] = value;
}

int16 ScriptThread::pop() {
	if (_stackTopIndex >= kScriptThreadStackLength)
		error("ScriptThread::pop() stack underflow");
	return _stackBuf[_stackTopIndex++];
}

// Turns an address space and byte offset into a pointer, and is the one place where script
// accesses are bounds-checked. The offset may be negative only for the stack: with frame index 10,
// offset -4 gives 20 - 4 = 16, the element two below the frame. An unlisted mode is taken as the
// common space.
byte *ScriptThread::varAddress(int mode, int32 byteOffset, int size) {
	byte *base;
	int64 spaceSize;
	int64 at = byteOffset;
	switch (mode) {
	case kAddressStatic:
		base = _staticBase;
		spaceSize = _staticSize;
		break;
	case kAddressModule:
		base = _moduleBase;
		spaceSize = _moduleBaseSize;
		break;
	case kAddressStack:
		// The frame's element onwards; the frame must be one of the stack's.
		base = (byte *)_stackBuf;
		spaceSize = kScriptThreadStackLength * 2;
		at += (int64)_frameIndex * 2;
		// Forces the range check below to fail; otherwise a negative offset could bring a bad
		// frame back into range.
		if (_frameIndex >= kScriptThreadStackLength)
			at = -1;
		break;
	case kAddressThread:
		base = (byte *)_threadVars;
		spaceSize = sizeof(_threadVars);
		break;
	case kAddressCommon:
	default:
		base = _commonBase;
		spaceSize = kScriptCommonBufferSize;
		break;
	}
	// The sum is done in 64 bits, so an offset near the limit can't wrap round and pass.
	if (at < 0 || at + size > spaceSize)
		error("Script: thread %d of module %d reads or writes %d bytes at %d of address space %d (%d bytes)", _id,
		      _module, size, byteOffset, mode, (int)spaceSize);
	return base + at;
}

// Words are low byte first in every address space, whatever the byte order of the module's
// resource. writeWord() must keep to the same order.
uint16 ScriptThread::readWord(int mode, int16 offset) {
	const byte *p = varAddress(mode, offset, 2);
	return (uint16)(p[0] | (p[1] << 8));
}

void ScriptThread::writeWord(int mode, int16 offset, uint16 value) {
	byte *p = varAddress(mode, offset, 2);
	p[0] = (byte)(value & 0xFF);
	p[1] = (byte)(value >> 8);
}

// Flags are packed eight to a byte, lowest bit first: number 19 is bit 3 of byte 2. Only that one
// byte has to lie within the space.
bool ScriptThread::readFlag(int mode, int16 bitNumber) {
	return (*varAddress(mode, bitNumber >> 3, 1) >> (bitNumber & 7)) & 1;
}

void ScriptThread::writeFlag(int mode, int16 bitNumber, bool value) {
	byte *p = varAddress(mode, bitNumber >> 3, 1);
	if (value)
		*p |= (byte)(1 << (bitNumber & 7));
	else
		*p &= (byte)~(1 << (bitNumber & 7));
}

// Opens both resource contexts, then reads the module table and main strings. Modules themselves
// are loaded only when createThread() or another caller asks for them.
Script::Script(SagaEngine *vm)
    : _skipSpeeches(false), _abortEnabled(true), _conversingThread(nullptr), _vm(vm), _scriptContext(nullptr),
      _dataContext(nullptr), _modules(nullptr), _modulesCount(0), _commonBuffer(nullptr), _staticSize(0),
      _reapCount(0), _nextThreadId(1), _scriptFunctionsList(nullptr), _scriptFunctionsCount(0),
      _calledFunctionName("") {
	_panelVerb = _leftVerb = _rightVerb = _actionVerb = kVerbNone;
	_restVerb = kVerbWalkTo;
	_actionObject[0] = _actionObject[1] = _pointedObject[0] = _pointedObject[1] = 0;
	_pointedFlags[0] = _pointedFlags[1] = 0;
	_hoverObject = 0;
	_firstChosen = _needsSecond = false;
	_shownPlacard = nullptr;
	_sceneChangedByCall = false;
	memset(_placardPalette, 0, sizeof(_placardPalette));
	memset(_placardOffPalette, 0, sizeof(_placardOffPalette));
	// One zeroed buffer serves all threads: it is the common address space, and each loaded
	// module's static data is a slice of it.
	_commonBuffer = (byte *)calloc(kScriptCommonBufferSize, 1);
	debug(8, "Initializing scripting subsystem");
	_scriptContext = _vm->_resource->findContext(kFileScript);
	if (!_scriptContext)
		error("Script::Script() script context not found");
	_dataContext = _vm->_resource->findContext(kFileResource);
	if (!_dataContext)
		error("Script::Script() resource context not found");

	// The table and the main strings are read from the resource context; what the table's ids name
	// is read from the script context.
	const uint32 lutId = _vm->getResourceDescription()->moduleLUTResourceId;
	debug(3, "Loading module LUT from resource %i", (int)lutId);
	byte *data;
	size_t size;
	_vm->_resource->loadResource(_dataContext, lutId, data, size);
	// The table's reader ends the program for a bad length; the block is freed first.
	if (size % 22 != 0 && size % 16 != 0) {
		free(data);
		error("Script::Script() Invalid script lookup table length (%i)", (int)size);
	}
	_modules = readModuleLUT(data, size, _dataContext->isBigEndian, _modulesCount);
	free(data);

	_vm->_resource->loadResource(_dataContext, _vm->getResourceDescription()->mainStringsResourceId, data, size);
	_vm->loadStrings(_mainStrings, data, size);
	free(data);

	// The games have different function lists, so list and count must be switched together.
	if (_vm->isIHNM()) {
		_scriptFunctionsList = ihnmFunctions();
		_scriptFunctionsCount = kScriptFunctionsIHNM;
	} else {
		_scriptFunctionsList = iteFunctions();
		_scriptFunctionsCount = kScriptFunctionsITE;
	}
}

// Modules go before the threads that point into them. That works because a thread's destructor
// touches nothing but its own stack.
Script::~Script() {
	debug(8, "Shutting down scripting subsystem.");
	_mainStrings.freeMem();
	unloadModules();
	delete[] _modules;
	free(_commonBuffer);
	for (ScriptThreadList::iterator it = _threadList.begin(); it != _threadList.end(); ++it)
		delete *it;
	_globalVoiceLUT.freeMem();
}

// Entries are 22 or 16 bytes, told apart by the size alone, and 22 is tried first: 176 bytes
// divide by both and are read as eight entries of 22. An empty table gives count 0 but still an
// array to delete.
ModuleData *Script::readModuleLUT(const byte *data, size_t size, bool bigEndian, int &count) {
	size_t entrySize;
	if (size % 22 == 0)
		entrySize = 22;
	else if (size % 16 == 0)
		entrySize = 16;
	else
		error("Script::Script() Invalid script lookup table length (%i)", (int)size);
	count = (int)(size / entrySize);
	debug(3, "LUT has %i entries", count);
	ModuleData *modules = new ModuleData[count ? count : 1]();
	MemoryReadStreamEndian lut(data, (uint32)size, bigEndian);
	for (int i = 0; i < count; i++) {
		modules[i].scriptResourceId = lut.readUint16();
		modules[i].stringsResourceId = lut.readUint16();
		modules[i].voicesResourceId = lut.readUint16();
		// Just the first six bytes of an entry are used. The rest must still be read to reach the
		// next entry, and a nonzero byte there only causes a warning.
		for (size_t j = 6; j < entrySize; j++)
			if (lut.readByte() != 0)
				warning("Unused scriptLUT part isn't really unused for LUT %d (pos: %d)", i, (int)(lut.pos() - 1));
	}
	return modules;
}

// Does nothing for a module already loaded, so callers may ask each time. The number is checked
// against the table first.
void Script::loadModule(int scriptModuleNumber) {
	if (scriptModuleNumber < 0 || scriptModuleNumber >= _modulesCount)
		error("Script::loadScript() Invalid script module number");
	ModuleData &module = _modules[scriptModuleNumber];
	if (module.loaded)
		return;
	debug(3, "Loading script module #%d", scriptModuleNumber);
	byte *data;
	size_t size;
	_vm->_resource->loadResource(_scriptContext, module.scriptResourceId, data, size);
	loadModuleBase(module, data, size);
	free(data);

	_vm->_resource->loadResource(_scriptContext, module.stringsResourceId, data, size);
	_vm->loadStrings(module.strings, data, size);
	free(data);

	// Voice id 0 means the module has no voice table.
	if (module.voicesResourceId > 0) {
		_vm->_resource->loadResource(_scriptContext, module.voicesResourceId, data, size);
		loadVoiceLUT(module.voiceLUT, data, size);
		free(data);
	}

	// Static data is packed in load order, which is why the header must have been read by now. If
	// the first module needs 100 bytes, the second starts at 100. An offset stays fixed until
	// unloadModules().
	module.staticOffset = _staticSize;
	_staticSize += module.staticSize;
	if (_staticSize > kScriptCommonBufferSize)
		error("Script::loadModule() _staticSize > _commonBufferSize");
	module.loaded = true;
}

void Script::loadModuleBase(ModuleData &module, const byte *resourcePointer, size_t resourceLength) {
	readModuleBase(module, resourcePointer, resourceLength, _scriptContext->isBigEndian);
}

// Keeps a copy of the resource, so the caller may free its own, and checks the header and entry
// table before any thread uses them. A previous base is freed first.
void Script::readModuleBase(ModuleData &module, const byte *resourcePointer, size_t resourceLength, bool bigEndian) {
	debug(3, "Loading module base...");
	if (resourceLength < kScriptModuleHeaderSize)
		error("Script::loadModuleBase() module of %d bytes, its header needs %d", (int)resourceLength,
		      (int)kScriptModuleHeaderSize);
	// Sizes and offsets within a module are 16-bit, and the cast to uint16 below would cut off a
	// longer length.
	if (resourceLength > 0xFFFF)
		error("Script::loadModuleBase() module of %d bytes, over 65535", (int)resourceLength);
	free(module.moduleBase);
	module.moduleBase = (byte *)malloc(resourceLength);
	memcpy(module.moduleBase, resourcePointer, resourceLength);
	module.moduleBaseSize = (uint16)resourceLength;

	MemoryReadStreamEndian stream(module.moduleBase, (uint32)resourceLength, bigEndian);
	module.entryPointsCount = stream.readUint16();
	stream.readUint16();
	module.entryPointsTableOffset = stream.readUint16();
	stream.readUint16();
	// The first comparison keeps the subtraction from going negative. Each entry takes four bytes:
	// in a module of 1000 bytes with its table at 900, 25 entries fit and 26 are refused.
	if (module.entryPointsTableOffset > module.moduleBaseSize ||
	    (uint32)(module.moduleBaseSize - module.entryPointsTableOffset) < (uint32)module.entryPointsCount * 4)
		error("Script::loadModuleBase() Invalid table offset");
	if (module.entryPointsCount > kScriptMaxEntryPoints)
		error("Script::loadModuleBase()Script limit exceeded");
	free(module.entryPoints);
	module.entryPoints = (ScriptEntry *)calloc(module.entryPointsCount ? module.entryPointsCount : 1, sizeof(ScriptEntry));
	if (!module.entryPoints)
		error("%s Memory allocation error.", "Script::loadModuleBase");
	// The stream still stands behind the fourth header word, so this must be read before the seek
	// to the table.
	module.staticSize = stream.readUint16();
	stream.seek(module.entryPointsTableOffset);
	for (int i = 0; i < module.entryPointsCount; i++) {
		module.entryPoints[i].nameOffset = stream.readUint16();
		module.entryPoints[i].codeOffset = stream.readUint16();
		// Both offsets must lie inside the module, so that a thread's first instruction byte and
		// the name's first character exist.
		if (module.entryPoints[i].nameOffset >= module.moduleBaseSize ||
		    module.entryPoints[i].codeOffset >= module.moduleBaseSize)
			error("Script::loadModuleBase() Invalid offset encountered in script entrypoint table");
	}
}

void Script::loadVoiceLUT(VoiceLUT &voiceLUT, const byte *resourcePointer, size_t resourceLength) {
	readVoiceLUT(voiceLUT, resourcePointer, resourceLength, _scriptContext->isBigEndian);
}

// Any earlier table is released first. Two bytes make one number and an odd last byte is ignored;
// an empty resource still gets a block, so null can only mean that memory ran out.
void Script::readVoiceLUT(VoiceLUT &voiceLUT, const byte *resourcePointer, size_t resourceLength, bool bigEndian) {
	voiceLUT.freeMem();
	voiceLUT.voicesCount = (uint16)(resourceLength / 2);
	voiceLUT.voices = (uint16 *)malloc(sizeof(uint16) * (voiceLUT.voicesCount ? voiceLUT.voicesCount : 1));
	if (!voiceLUT.voices)
		error("Script::loadVoiceLUT() not enough memory");
	MemoryReadStreamEndian stream(resourcePointer, (uint32)resourceLength, bigEndian);
	for (int i = 0; i < voiceLUT.voicesCount; i++)
		voiceLUT.voices[i] = stream.readUint16();
}

// Threads hold pointers into the modules' memory, so none may run after this. The common buffer's
// contents are not cleared, yet static offsets start from 0 again, so a module loaded later can
// find old values in its slice.
void Script::unloadModules() {
	for (int i = 0; i < _modulesCount; i++) {
		ModuleData &m = _modules[i];
		if (!m.loaded)
			continue;
		m.freeMem();
		const int script = m.scriptResourceId, strings = m.stringsResourceId, voices = m.voicesResourceId;
		m.loaded = false;
		m.moduleBaseSize = m.staticSize = m.entryPointsTableOffset = m.entryPointsCount = 0;
		m.staticOffset = 0;
		// The LUT's numbers stay: the module may load again.
		m.scriptResourceId = script;
		m.stringsResourceId = strings;
		m.voicesResourceId = voices;
	}
	_staticSize = 0;
}

// Loads the module on demand; loadModule() also rejects a bad number before it is used as an
// index.
ScriptThread *Script::createThread(uint16 scriptModuleNumber, uint16 scriptEntryPointNumber) {
	loadModule(scriptModuleNumber);
	return createThread(_modules[scriptModuleNumber], scriptModuleNumber, scriptEntryPointNumber);
}

// The thread goes to the front of the list. One started by a running script thus lies behind the
// scheduler's position and gets its first turn in the next pass.
ScriptThread *Script::createThread(ModuleData &module, int moduleNumber, uint16 scriptEntryPointNumber) {
	if (scriptEntryPointNumber >= module.entryPointsCount)
		error("Script::createThread wrong scriptEntryPointNumber");
	if (module.staticOffset + module.staticSize > kScriptCommonBufferSize)
		error("Script::loadModule() _staticSize > _commonBufferSize");
	ScriptThread *thread = new ScriptThread();
	_threadList.push_front(thread);
	thread->_flags = 0;
	thread->_stackBuf = (int16 *)malloc(sizeof(int16) * kScriptThreadStackLength);
	// Starts two elements below the end of the stack, not at the empty position.
	thread->_stackTopIndex = kScriptThreadStackLength - 2;
	thread->_instructionOffset = module.entryPoints[scriptEntryPointNumber].codeOffset;
	thread->_commonBase = _commonBuffer;
	// The static space is a window into the common buffer, so the same byte can be reached through
	// both modes. If the module sits at offset 100, static byte 4 is common byte 104.
	thread->_staticBase = _commonBuffer + module.staticOffset;
	thread->_staticSize = module.staticSize;
	thread->_moduleBase = module.moduleBase;
	thread->_moduleBaseSize = module.moduleBaseSize;
	thread->_strings = &module.strings;
	// One game shares a single voice table among all modules, the other has one per module.
	thread->_voiceLUT = _vm->isIHNM() ? &_globalVoiceLUT : &module.voiceLUT;
	thread->_module = moduleNumber;
	thread->_id = _nextThreadId++;
	return thread;
}

// Leaves the iterator on the following thread, so the caller must not advance it again. The
// counter lets an outer stepThreads() notice that threads were removed during a call it made.
void Script::reapThread(ScriptThreadList::iterator &it) {
	ScriptThread *thread = *it;
	// A conversation whose thread is gone is over.
	if (_conversingThread == thread)
		_conversingThread = nullptr;
	delete thread;
	it = _threadList.erase(it);
	_reapCount++;
}

// One scheduler pass: reaps ended threads, checks what the others wait for and runs those that are
// free. While the status input is open nothing happens at all: delays don't count down and ended
// threads stay listed.
void Script::stepThreads(uint msec) {
	if (_vm->_interface->statusInputOpen())
		return;
	const uint32 reaps = _reapCount;
	ScriptThreadList::iterator it = _threadList.begin();
	while (it != _threadList.end()) {
		ScriptThread *thread = *it;
		if (thread->_flags & (kTFlagFinished | kTFlagAborted)) {
			if (thread->_flags & kTFlagFinished)
				_vm->_script->refreshPointer();
			// Nothing reads a finished thread again: both games reap it.
			reapThread(it);
			continue;
		}
		if (thread->_flags & kTFlagWaiting) {
			switch (thread->_waitType) {
			case kWaitTypeDelay:
				// The sleep time is unsigned, so subtracting 50 from 30 would wrap to a huge wait;
				// it is set to 0 instead.
				if (thread->_sleepTime < msec)
					thread->_sleepTime = 0;
				else
					thread->_sleepTime -= msec;
				if (thread->_sleepTime == 0)
					thread->_flags &= ~kTFlagWaiting;
				break;
			case kWaitTypeWalk:
				// Whoever sets this wait must store an actor in _threadObj, as the cast isn't
				// checked.
				if (((ActorData *)thread->_threadObj)->_currentAction == kActionIdle)
					thread->_flags &= ~kTFlagWaiting;
				break;
			case kWaitTypeWaitFrames:
				// The comparison is strict: a thread waiting on frame 100 wakes when the total
				// reaches 101.
				if (thread->_frameWait < _vm->_render->totalFrames())
					thread->_flags &= ~kTFlagWaiting;
				break;
			// Other waits end only from outside, through wakeThreads() and its relatives.
			default:
				break;
			}
		}
		// The flag is tested again, not handled with an else, so a thread that was woken just
		// above runs in this same pass.
		if (!(thread->_flags & kTFlagWaiting)) {
			if (runThread(thread, kScriptTimeslice))
				return;
			// A script function ended the scene and the threads with it.
			if (_reapCount != reaps)
				return;
		}
		++it;
	}
}

// Tells how long the caller may idle before stepThreads() has work. 0 means at once, INT_MAX that
// no thread has a timed wait. With delays of 400 and 150 the answer is 150.
int Script::msecUntilDue() const {
	if (_vm->_interface->statusInputOpen())
		return INT_MAX;
	int due = INT_MAX;
	for (ScriptThreadList::const_iterator it = _threadList.begin(); it != _threadList.end(); ++it) {
		const ScriptThread *thread = *it;
		// Ended threads count as due even if they still wait, because a pass is needed to reap
		// them.
		if (!(thread->_flags & kTFlagWaiting) || (thread->_flags & (kTFlagFinished | kTFlagAborted)))
			return 0;
		switch (thread->_waitType) {
		case kWaitTypeDelay:
			// Capped before the cast, as a larger unsigned value would turn negative and win the
			// minimum.
			due = MIN(due, (int)MIN<uint>(thread->_sleepTime, INT_MAX));
			break;
		case kWaitTypeWalk:
			if (((const ActorData *)thread->_threadObj)->_currentAction == kActionIdle)
				return 0;
			break;
		case kWaitTypeWaitFrames:
			// Counted in frames, one a pass.
			return 0;
		default:
			break;
		}
	}
	return due;
}

// Gives the threads a chance to finish without letting time pass: with 0 msec, running delays
// don't shrink. The limit is needed because a thread stuck in a wait would keep the list from ever
// emptying.
void Script::drainThreads() {
	const int limit = _vm->isIHNM() ? 100 : 40;
	for (int i = 0; i < limit && !_threadList.isEmpty(); i++)
		stepThreads(0);
}

// The pass that follows deletes the marked threads without running them. Called from a script
// function, this includes the calling thread. If the status input is open the pass returns early,
// and the threads stay marked until a later one.
void Script::abortThreads() {
	for (ScriptThreadList::iterator it = _threadList.begin(); it != _threadList.end(); ++it)
		(*it)->_flags |= kTFlagAborted;
	stepThreads(0);
}

// Frees every thread with this kind of wait, but runs none; that is left to the next pass.
void Script::wakeThreads(int waitType) {
	for (ScriptThreadList::iterator it = _threadList.begin(); it != _threadList.end(); ++it)
		if (((*it)->_flags & kTFlagWaiting) && (*it)->_waitType == waitType)
			(*it)->_flags &= ~kTFlagWaiting;
}

// Matches by pointer, so only threads waiting on this very object are freed, not others with the
// same kind of wait.
void Script::wakeObjectThreads(int waitType, void *threadObj) {
	for (ScriptThreadList::iterator it = _threadList.begin(); it != _threadList.end(); ++it)
		if (((*it)->_flags & kTFlagWaiting) && (*it)->_waitType == waitType && (*it)->_threadObj == threadObj)
			(*it)->_flags &= ~kTFlagWaiting;
}

// Hands the matching threads to waitDelay() with the given time instead of freeing them at once.
void Script::wakeThreadsLater(int waitType, uint sleepTime) {
	for (ScriptThreadList::iterator it = _threadList.begin(); it != _threadList.end(); ++it)
		if (((*it)->_flags & kTFlagWaiting) && (*it)->_waitType == waitType)
			(*it)->waitDelay((int)sleepTime);
}

// The ten passes run even when aborting is disabled; only the flag depends on it. They pass 0
// msec, so they move on threads that can run but don't shorten delays.
void Script::skipSpeech() {
	if (_abortEnabled)
		_skipSpeeches = true;
	for (int i = 0; i < 10; i++)
		stepThreads(0);
}

} // End of namespace Saga
