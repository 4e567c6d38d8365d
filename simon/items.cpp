// Simon engine: the item and tables heaps, the item tree, variables, operand readers,
// string tables with text-file paging, subroutines with tables-file paging, time events.
#include "simon/simon.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/system.h"
#include "simon/sound.h"

#include <cstdlib>
#include <cstring>

namespace Simon {

namespace {

const uint kItemHeapBytes = 10000;
const uint kStringBufferSize = 180;
const uint kLineBufferSize = 1024;
// A text that is shorter than its table still ends its last string here.
const byte kEmptyString[1] = {0};

} // End of anonymous namespace

// ---- heaps ----

void SimonEngine::makeItemHeap() {
	// Items and child records are carved out of this block, and child chains store offsets from
	// its base, so it cannot be moved while items exist.
	_itemHeapBase = (byte *)calloc(kItemHeapBytes, 1);
	_itemHeapUsed = 0;
	_itemHeapSize = kItemHeapBytes;
}

void SimonEngine::makeTablesHeap() {
	_tablesHeap = (byte *)calloc(_tablesMemSize, 1);
	_tablesHeapUsed = 0;
	_tablesHeapSize = _tablesMemSize;
}

// Takes the next bytes off the heap; there is no way to give one block back. Sizes round up to a
// multiple of 4, so a request for 10 bytes uses 12 and the next block starts aligned. The request
// is compared with the space left, which avoids a sum that could wrap.
byte *SimonEngine::allocateItem(uint size) {
	size = (size + 3) & ~3u;
	if (size > _itemHeapSize - _itemHeapUsed)
		error("Itemheap overflow");
	byte *block = _itemHeapBase + _itemHeapUsed;
	_itemHeapUsed += size;
	return block;
}

// Works like allocateItem but rounds to 2, so 5 bytes use 6. Space comes back when
// loadTablesIntoMem or loadTextIntoMem sets _tablesHeapUsed back to a mark, so a block may hold
// old bytes and the caller has to fill it.
byte *SimonEngine::allocateTable(uint size) {
	size = (size + 1) & ~1u;
	if (size > _tablesHeapSize - _tablesHeapUsed)
		error("Tablesheap overflow");
	byte *block = _tablesHeap + _tablesHeapUsed;
	_tablesHeapUsed += size;
	return block;
}

// The even sizes of allocateTable can leave the fill 2 bytes off a multiple of 4, which is the
// case handled here: a fill of 6 becomes 8, a fill of 8 stays.
void SimonEngine::alignTablesHeap() {
	if ((_tablesHeapUsed & 3) == 2) {
		if (_tablesHeapUsed + 2 > _tablesHeapSize)
			error("Tablesheap overflow");
		_tablesHeapUsed += 2;
	}
}

// ---- items ----

uint SimonEngine::setupItemArray(uint32 arraySize, uint32 version, uint32 itemCount, uint32 stringCount) {
	if (version != 128)
		error("Not a runtime database");
	// Counts from the file are only believed as far as the heaps could ever hold them.
	if (arraySize > 0xFFFD || itemCount > arraySize)
		error("Not a runtime database: %u items for an item array of %u", itemCount + 2, arraySize + 2);
	// stringById sends ids from 0x8000 up to the paged local strings, so the global ones have to
	// stay below that.
	if (stringCount > 0x7FFF)
		error("Not a runtime database: %u strings", stringCount);
	// Slot 0 is for "no item" and slot 1 for the player, hence two slots more than the file asks
	// for. The limit of 0xFFFD above keeps the array at 0xFFFF slots or fewer, so an item id fits
	// the 16-bit parent, child and sibling links.
	_itemArraySize = arraySize + 2;
	_itemArray = (Item **)calloc(_itemArraySize, sizeof(Item *));
	if (!_itemArray)
		error("Out of memory for Item array");
	_preloadedItemCount = itemCount + 2;
	// Slot 0 keeps the null from calloc. An itemCount of 100 fills slots 1 to 101; slots after
	// that stay null here, so derefItem can return null for an id that is in range.
	for (uint i = 1; i < _preloadedItemCount; i++) {
		Item *item = (Item *)allocateItem(kItemRecordSize);
		memset(item, 0, sizeof(Item));
		// Zero would be a real offset, that of the heap's first block, so an empty chain needs its
		// own mark.
		item->children = kNoRecord;
		_itemArray[i] = item;
	}
	allocStringTable(stringCount + 10);
	_stringCount = stringCount;
	return _preloadedItemCount;
}

// Needs setupItemArray to have run, as that puts the item into slot 1. The user flags record is
// created here too, with its flags at zero.
void SimonEngine::setupPlayerItem() {
	_playerItem = _itemArray[1];
	if (!_playerItem)
		error("player create failure");
	_playerItem->adjective = -1;
	_playerItem->noun = 10000;
	if (!allocChildRecord(_playerItem, kPlayerType, kPlayerChildSize))
		error("player create failure");
	setItemUserFlag(_playerItem, 0, 0);
}

// The record is created on first use, even when index lies outside 0 to 3; in that case no flag is
// written. The value is cut to 16 bits.
void SimonEngine::setItemUserFlag(Item *item, int index, int value) {
	UserFlagChild *flags = (UserFlagChild *)childRecordOfType(item, kUserFlagType);
	if (!flags) {
		flags = (UserFlagChild *)allocChildRecord(item, kUserFlagType, kUserFlagChildSize);
		memset(flags->userFlags, 0, sizeof(flags->userFlags));
	}
	if (index >= 0 && index <= 3)
		flags->userFlags[index] = (int16)value;
}

// The new record goes to the front of the item's chain, so it hides an older one of the same type
// from childRecordOfType. The link is the offset from _itemHeapBase: a record 64 bytes into the
// heap is stored as 64. The size has to cover the whole struct the caller casts the result to.
Child *SimonEngine::allocChildRecord(Item *item, uint type, uint size) {
	Child *child = (Child *)allocateItem(size);
	memset(child, 0, size);
	child->next = item->children;
	child->type = (uint16)type;
	item->children = (uint32)((byte *)child - _itemHeapBase);
	return child;
}

Child *SimonEngine::nextChild(const Child *child) {
	return child->next == kNoRecord ? nullptr : (Child *)(_itemHeapBase + child->next);
}

Child *SimonEngine::childRecordOfType(Item *item, uint type) {
	Child *child = item->children == kNoRecord ? nullptr : (Child *)(_itemHeapBase + item->children);
	for (; child; child = nextChild(child))
		if (child->type == type)
			return child;
	return nullptr;
}

bool SimonEngine::isRoom(Item *item) {
	return childRecordOfType(item, kRoomType) != nullptr;
}

bool SimonEngine::isObject(Item *item) {
	return childRecordOfType(item, kObjectType) != nullptr;
}

// Gives the position of a property's value among the values present, by counting the set bits
// below it. The argument must have exactly one bit set. With properties 1011 and bit 1000
// (binary), the bits below are 0011, so the result is 2. Whether the bit itself is set is not
// looked at.
uint SimonEngine::propertySlotIndex(const ObjectChild *child, uint32 bit) {
	uint32 below = child->properties & (bit - 1);
	uint n = 0;
	// Each turn clears the lowest set bit, so the loop runs once per property present.
	for (; below; below &= below - 1)
		n++;
	return n;
}

Item *SimonEngine::getPlayerItem() {
	return _playerItem ? _playerItem : _dummyItem1;
}

// The range is checked but not the slot, so the result is null for id 0 and for a slot nobody has
// filled.
Item *SimonEngine::derefItem(uint item) {
	if (item >= _itemArraySize)
		error("derefItem: invalid item %d", item);
	return _itemArray[item];
}

// A linear search of the item array, the reverse of derefItem. Null maps to 0 without a search,
// and a pointer that is not in the array is a fatal error.
uint SimonEngine::itemPtrToID(Item *item) {
	if (!item)
		return 0;
	for (uint i = 0; i < _itemArraySize; i++)
		if (_itemArray[i] == item)
			return i;
	error("itemPtrToID: not found");
}

// Puts the item at the head of the parent's child list. If the parent's first child is 7, linking
// item 12 gives 12 the sibling 7 and makes 12 the first child. An item that still has a parent is
// left as it is, so it must go through unlinkItem first.
void SimonEngine::linkItem(Item *item, Item *parent) {
	if (item->parent)
		return;
	const uint id = itemPtrToID(parent);
	item->parent = (uint16)id;
	if (parent) {
		item->sibling = parent->child;
		parent->child = (uint16)itemPtrToID(item);
	} else {
		item->sibling = 0;
	}
}

void SimonEngine::unlinkItem(Item *item) {
	if (!item->parent)
		return;
	Item *parent = derefItem(item->parent);
	if (!parent)
		error("unlinkItem: parent empty");
	const uint id = itemPtrToID(item);
	// In the list 12, 7, 3, removing 12 makes 7 the parent's first child, while removing 7 makes 3
	// the sibling of 12. The second case has to walk the list, because items hold no link back.
	if (parent->child == id) {
		parent->child = item->sibling;
	} else {
		Item *cur = derefItem(parent->child);
		if (!cur)
			error("unlinkItem: parent empty");
		// A chain can be no longer than the item array; more means it loops.
		uint steps = 0;
		while (cur->sibling != id) {
			if (!cur->sibling || ++steps > _itemArraySize)
				error("unlinkItem: parent does not contain child");
			cur = derefItem(cur->sibling);
			if (!cur)
				error("unlinkItem: parent does not contain child");
		}
		cur->sibling = item->sibling;
	}
	// linkItem refuses an item whose parent is set, so this has to be cleared before the item can
	// be placed again.
	item->parent = 0;
	item->sibling = 0;
}

void SimonEngine::setItemParent(Item *item, Item *parent) {
	Item *old = item->parent ? derefItem(item->parent) : nullptr;
	if (item == parent)
		error("Trying to set item as its own parent");
	if (old)
		unlinkItem(item);
	// The old parent is refreshed after the item has left it and the new one after the item has
	// arrived, so each call sees the finished child list. Either parent can be null here.
	refreshChildIcons(old);
	linkItem(item, parent);
	refreshChildIcons(parent);
}

// ---- variables and operands ----

uint SimonEngine::readVariable(uint variable) {
	if (variable >= 255)
		error("Variable %d out of range in read", variable);
	// Values are stored as signed 16 bits, so a stored -1 comes back as 0xFFFFFFFF.
	// readVariableOperand cuts that to 65535.
	return (uint)_variableArray[variable];
}

void SimonEngine::writeVariable(uint variable, uint16 contents) {
	if (variable > 255)
		error("Variable %d out of range in write", variable);
	_variableArray[variable] = (int16)contents;
}

// The operand readers below all advance the script through this method. A null _scriptEnd switches
// the end check off.
byte SimonEngine::getByte() {
	if (_scriptEnd && _scriptPos >= _scriptEnd)
		error("getByte: read past the end of the script line");
	return *_scriptPos++;
}

// High byte first, with the sign kept: the bytes FF FD give -3. The high byte is read in a
// statement of its own because C++ does not fix the order in which the two sides of an | are
// evaluated.
int SimonEngine::getWord() {
	const byte hi = getByte();
	return (int16)((hi << 8) | getByte());
}

// Dropping the sign matters for ids from 0x8000 up, which would turn negative and miss the local
// strings.
uint SimonEngine::readStringOperand() {
	return (uint16)getWord();
}

// The byte 255 is an escape: 255 followed by 12 gives the contents of variable 12. A literal can
// therefore be at most 254.
uint SimonEngine::fetchByteOrVar() {
	const uint a = getByte();
	if (a != 255)
		return a;
	return readVariable(getByte());
}

uint SimonEngine::fetchWordOrVar() {
	const uint a = (uint16)getWord();
	// Words in this range name a variable instead of a number: 30012 reads variable 12.
	if (a >= 30000 && a < 30512)
		return readVariable(a - 30000);
	return a;
}

// The operand is the number of a variable, and that number may itself come from a variable: the
// bytes 255, 12 read the variable whose number is held in variable 12.
uint SimonEngine::readVariableOperand() {
	return (uint16)readVariable(fetchByteOrVar());
}

void SimonEngine::writeVariableOperand(uint value) {
	writeVariable(fetchByteOrVar(), (uint16)value);
}

// Negative codes stand for items known at run time, other words for item ids. A negative value
// without a case of its own becomes a large id through the cast and meets the range check in
// derefItem.
Item *SimonEngine::readItemOperand() {
	const int a = getWord();
	switch (a) {
	case -1:
		return _subjectItem;
	case -3:
		return _objectItem;
	case -5:
		return getPlayerItem();
	case -7:
		error("getItemPtrB: is this code ever used?");
	case -9:
		return derefItem(getPlayerItem()->parent);
	default:
		return derefItem((uint16)a);
	}
}

// Reads the same codes as readItemOperand but differs in three: -5 and -9 give placeholder items
// instead of the player and the player's parent, and -7 gives null, which the caller has to
// expect.
Item *SimonEngine::readItemOperandLoose() {
	const int a = getWord();
	switch (a) {
	case -1:
		return _subjectItem;
	case -3:
		return _objectItem;
	case -5:
		return _dummyItem2;
	case -7:
		return nullptr;
	case -9:
		return _dummyItem3;
	default:
		return derefItem((uint16)a);
	}
}

// Gives ids where readItemOperand gives pointers. The 1 for -5 is the slot setupPlayerItem uses,
// and a plain id is returned without a range check.
uint SimonEngine::readItemOperandId() {
	const int a = getWord();
	switch (a) {
	case -1:
		return itemPtrToID(_subjectItem);
	case -3:
		return itemPtrToID(_objectItem);
	case -5:
		return 1;
	case -7:
		return 0;
	case -9:
		return getPlayerItem()->parent;
	default:
		return (uint16)a;
	}
}

// ---- strings ----

void SimonEngine::allocStringTable(uint count) {
	// Only the array of pointers is released; the texts it points at belong to someone else. With
	// the fill at 0, stringById rejects global ids until buildStringTable has run.
	free(_stringTable);
	_stringTable = (const byte **)calloc(count ? count : 1, sizeof(const byte *));
	_stringTableFill = 0;
	_stringTableCapacity = count;
}

namespace {

// Points count entries at the strings of text[0, size), which ends in a zero byte the
// caller added; entries the text has no string for get the empty string.
template<class Store>
uint splitStrings(const byte *text, uint32 size, uint count, Store store) {
	uint32 pos = 0;
	uint found = 0;
	for (uint i = 0; i < count; i++) {
		// For the text "ab", 0, "c", 0 with size 5 and count 3, the entries start at 0 and 3. The
		// position is then 5, the third entry gets the empty string, and 2 is returned.
		if (pos < size) {
			store(i, text + pos);
			found++;
			const byte *end = (const byte *)memchr(text + pos, 0, size - pos);
			pos = end ? (uint32)(end - text) + 1 : size;
		} else {
			// The last byte of the text is the added zero, so it serves as an empty string that
			// lies within the text. The local table needs that, since it can store only places
			// inside the tables heap.
			store(i, size ? text + size - 1 : kEmptyString);
		}
	}
	return found;
}

} // End of anonymous namespace

// The table keeps pointers into the text, not copies, so the text has to outlive it. The fill
// becomes the full count even for a short text, because the remaining entries point at an empty
// string.
void SimonEngine::buildStringTable(const byte *text, uint32 size, uint count) {
	if (count > _stringTableCapacity)
		count = _stringTableCapacity;
	const uint found = splitStrings(text, size, count, [this](uint i, const byte *s) { _stringTable[i] = s; });
	if (found < count)
		warning("The text block holds %u of its %u strings", found, count);
	_stringTableFill = count;
}

// Stores 4-byte offsets from _tablesHeap instead of pointers, so the text must already lie in that
// heap. Copying with memcpy puts no alignment demand on the table.
void SimonEngine::buildLocalStringTable(const byte *text, uint32 size, uint count) {
	byte *table = _tablesHeap + _localStringTable;
	splitStrings(text, size, count, [this, table](uint i, const byte *s) {
		const uint32 off = tablesOffset(s);
		memcpy(table + i * 4, &off, 4);
	});
}

// Copies the string into one of two buffers used in turn. Two results can be held at once and the
// third call overwrites the first; the copy also outlives a later page-in that replaces the local
// text.
const byte *SimonEngine::stringById(uint id) {
	_freeStringSlot ^= 1;
	const byte *src;
	if (id < 0x8000) {
		if (id >= _stringTableFill)
			error("stringById: string %d out of range (%d strings)", id, _stringTableFill);
		src = _stringTable[id] ? _stringTable[id] : kEmptyString;
	} else {
		src = localStringById(id);
	}
	byte *dst = _stringBuffers[_freeStringSlot];
	// A string longer than the buffer is cut.
	uint n = 0;
	// At most 179 characters are copied, which leaves room for the zero.
	while (n < kStringBufferSize - 1 && src[n])
		n++;
	memcpy(dst, src, n);
	dst[n] = 0;
	return dst;
}

// The loaded ids run from _localStringFirstId up to but not including _localStringLastId; another
// id pages its text in first. If the first id is 0x8000, id 0x8003 finds its offset 12 bytes into
// the table. The result points into the tables heap and is stale once other text is loaded.
const byte *SimonEngine::localStringById(uint id) {
	if (id < _localStringFirstId || id >= _localStringLastId)
		loadTextIntoMem(id);
	uint32 off;
	memcpy(&off, _tablesHeap + _localStringTable + (id - _localStringFirstId) * 4, 4);
	return _tablesHeap + off;
}

void SimonEngine::loadTextIntoMem(uint stringId) {
	// Going back to the mark left by loadTablesIntoMem drops the text loaded before, so at most
	// one text file is held behind the tables.
	_tablesHeapUsed = _textOriginUsed;
	uint first, end;
	const char *name = _hasStrippedTxt ? findTextFile(stringId, first, end) : nullptr;
	if (!name)
		error("loadTextIntoMem: didn't find %d", stringId);

	const uint count = end - first + 1;
	std::vector<byte> text;
	loadTextSource(name, text);
	// The offsets, the text and a zero behind it, which ends an unterminated last string.
	const uint64 needed = (uint64)count * 4 + text.size() + 1;
	if (needed > _tablesHeapSize - _tablesHeapUsed)
		error("loadTextIntoMem: Out of table memory");

	_localStringFirstId = first;
	_localStringLastId = end;
	// The offsets come first and the text directly behind them. With 3 entries and 20 bytes of
	// text, the text starts 12 bytes in and the whole takes 12 + 20 + 1 = 33 bytes.
	_localStringTable = _tablesHeapUsed;
	byte *dst = _tablesHeap + _tablesHeapUsed + count * 4;
	if (!text.empty())
		memcpy(dst, text.data(), text.size());
	dst[text.size()] = 0;
	buildLocalStringTable(dst, (uint32)text.size() + 1, count);
	_tablesHeapUsed += (uint)needed;
}

// ---- subroutines ----

Subroutine *SimonEngine::subroutineAt(uint32 offset) const {
	return offset == kNoRecord ? nullptr : (Subroutine *)(_tablesHeap + offset);
}

SubroutineLine *SimonEngine::lineAt(Subroutine *sub, uint offset) const {
	// Offsets count from the start of the subroutine, where its own header lies, so no line can
	// have offset 0 and it can mean "none".
	if (!offset)
		return nullptr;
	// A subroutine of a tables file paged out under a running line no longer holds its
	// lines; its offsets must still stay inside the heap.
	const byte *p = (const byte *)sub + offset;
	const uint header = sub->id == 0 ? kSubroutineLineBigSize : kSubroutineLineSmallSize;
	if (p < _tablesHeap || p + header > _tablesHeap + _tablesHeapSize)
		error("Subroutine %d: line at %u lies past the tables heap", sub->id, offset);
	return (SubroutineLine *)p;
}

// The code bytes follow the line's header directly. The header is longer in subroutine 0, whose
// lines also carry a verb and two nouns.
byte *SimonEngine::lineCode(Subroutine *sub, SubroutineLine *line) const {
	return (byte *)line + (sub->id == 0 ? kSubroutineLineBigSize : kSubroutineLineSmallSize);
}

Subroutine *SimonEngine::createSubroutine(uint id) {
	// allocateTable alone gives only 2-byte alignment.
	alignTablesHeap();
	Subroutine *sub = (Subroutine *)allocateTable(sizeof(Subroutine));
	sub->id = (uint16)id;
	sub->first = 0;
	// New subroutines go to the front, so one with the same id as an older one is found first by
	// getSubroutineByID.
	sub->next = _subroutineList ? tablesOffset(_subroutineList) : kNoRecord;
	_subroutineList = sub;
	_appendSub = nullptr;
	return sub;
}

// Inserts a line after the first "where" lines: 0 puts it in front, 0xFFFF at the end. With lines
// A, B, C and 2, the walk stops at B and the new line goes between B and C. A number past the last
// line appends.
SubroutineLine *SimonEngine::createSubroutineLine(Subroutine *sub, uint where) {
	const uint size = sub->id == 0 ? kSubroutineLineBigSize : kSubroutineLineSmallSize;
	SubroutineLine *line = (SubroutineLine *)allocateTable(size);
	const uint32 off = (uint32)((byte *)line - (byte *)sub);
	// Lines are linked by 16-bit offsets from their subroutine.
	if (off > 0xFFFF)
		error("Subroutine %d is longer than 65535 bytes", sub->id);

	SubroutineLine *last = lineAt(sub, sub->first);
	if (where == 0 || !last) {
		line->next = sub->first;
		sub->first = (uint16)off;
		_appendSub = nullptr;
		return line;
	}
	// Appending to the subroutine being read starts from its last line, not its first.
	if (where == 0xFFFF && sub == _appendSub && _appendLine)
		last = _appendLine;
	// When the walk starts from _appendLine it ends at once, since that line has no successor.
	// Reading a long subroutine thus avoids a walk over all its lines for each new one.
	for (uint i = 1; i != where && last->next; i++)
		last = lineAt(sub, last->next);
	line->next = last->next;
	last->next = (uint16)off;
	// After an append the new line is known to be the last; after any other insertion it may not
	// be, so the shortcut is dropped.
	_appendSub = where == 0xFFFF ? sub : nullptr;
	_appendLine = line;
	return line;
}

// A zero word announces a subroutine and its id follows; a non-zero word ends the group. The
// failure test comes before the marker test, so that a read past the end is not taken for either.
void SimonEngine::readSubroutineGroup(Common::ByteReader &in) {
	while (true) {
		const uint16 marker = in.u16be();
		if (in.failed())
			error("The subroutine block ends at byte %u without its end mark", in.offset());
		if (marker)
			return;
		const uint id = in.u16be();
		readSubroutine(in, createSubroutine(id));
	}
}

void SimonEngine::readSubroutine(Common::ByteReader &in, Subroutine *sub) {
	while (true) {
		const uint16 marker = in.u16be();
		if (in.failed())
			error("Subroutine %d ends at byte %u without its end mark", sub->id, in.offset());
		if (marker)
			return;
		readSubroutineLine(in, createSubroutineLine(sub, 0xFFFF), sub);
	}
}

void SimonEngine::readSubroutineLine(Common::ByteReader &in, SubroutineLine *line, Subroutine *sub) {
	if (sub->id == 0) {
		// The shorter header of other subroutines has no room for these fields, and their code
		// bytes begin there.
		line->verb = in.s16be();
		line->noun1 = in.s16be();
		line->noun2 = in.s16be();
	}
	byte buffer[kLineBufferSize];
	byte *const end = buffer + kLineBufferSize;
	byte *q = buffer;
	while (true) {
		if (q >= end)
			error("Line of subroutine %d compiles to more than %u bytes", sub->id, kLineBufferSize);
		*q = in.u8();
		if (in.failed())
			error("Subroutine %d ends at byte %u inside a line", sub->id, in.offset());
		if (*q == 0xFF)
			break;
		// This opcode and its two operand bytes are left out of the compiled line: q stays where
		// it is, so the next opcode overwrites it.
		if (*q == 87) {
			in.skip(2);
			continue;
		}
		q = compileOperands(in, q + 1, end);
		if (in.failed())
			error("Subroutine %d ends at byte %u inside a line", sub->id, in.offset());
	}
	// The count includes the 0xFF end mark at q. The line is built in a buffer because its length
	// is known only now. No other table allocation may come between the line's header and this
	// one, as lineCode expects the code right behind the header.
	const uint size = (uint)(q - buffer) + 1;
	byte *code = allocateTable(size);
	memcpy(code, buffer, size);
}

Subroutine *SimonEngine::getSubroutineByID(uint id) {
	_currentTable = id;
	// The first pass searches what is loaded, the second searches again after paging in a tables
	// file. That load can overwrite subroutines loaded before, so older pointers to them may be
	// stale. Null means neither pass found the id.
	for (int pass = 0; pass < 2; pass++) {
		for (Subroutine *sub = _subroutineList; sub; sub = subroutineAt(sub->next))
			if (sub->id == id)
				return sub;
		if (pass == 0)
			loadTablesIntoMem(id);
	}
	debug(1, "getSubroutineByID: subroutine %d not found", id);
	return nullptr;
}

void SimonEngine::loadTablesIntoMem(uint subroutineId) {
	if (!_hasTblList)
		return;
	const char *name = findTablesFile(subroutineId);
	if (!name) {
		debug(1, "loadTablesIntoMem: didn't find %d", subroutineId);
		return;
	}

	// List head and heap fill go back together: a subroutine still listed above the mark would be
	// overwritten by the new file.
	_subroutineList = _subroutineListOrigin;
	_tablesHeapUsed = _tablesOriginUsed;
	// An empty range, which no id can match. The old local text lay behind the old tables and is
	// about to be overwritten, so the next local string has to load its text again.
	_localStringFirstId = 1;
	_localStringLastId = 0;

	std::vector<byte> data;
	openTables(name, data);
	Common::ByteReader in(data.data(), (uint32)data.size());
	readSubroutineGroup(in);

	if (getGameType() == GType_SIMON2) {
		uint32 offset, size;
		// The part of the name after its first six characters is read as a number counted from 1:
		// a tail of "12" gives entry _effectsEntryBase + 11.
		archiveEntry((uint)(_effectsEntryBase + (strlen(name) > 6 ? atoi(name + 6) : 0) - 1), offset, size, name);
		_sound->loadEffectsTable(_gameFile, offset);
	} else if (getGameType() == GType_SIMON1 && getPlatform() == Common::kPlatformWindows) {
		char sfxName[64];
		snprintf(sfxName, sizeof(sfxName), "SFXXXX%s", strlen(name) > 6 ? name + 6 : "");
		_sound->readSfxFile(sfxName);
	}

	// The local text will start at this mark, so the alignment has to come before it is recorded.
	alignTablesHeap();
	_textOriginUsed = _tablesHeapUsed;
	if (_tablesHeapUsed > _tablesHeapSize)
		error("loadTablesIntoMem: Out of table memory");
}

// ---- time events ----

uint32 SimonEngine::currentSeconds() {
	return _system->getMillis() / 1000;
}

void SimonEngine::addTimeEvent(uint timeout, uint subroutineId) {
	TimeEvent *te = new TimeEvent();
	// Times are seconds since _baseTime. With the clock at 100, a base of 40 and a timeout of 5,
	// the event is due at 65.
	te->time = (uint32)(timeout + currentSeconds() - _baseTime);
	te->subroutineId = (uint16)subroutineId;
	te->next = nullptr;

	TimeEvent *prev = nullptr;
	TimeEvent *cur = _timeEventList;
	// Keeps the list sorted by time, which lets processTimeEvents look only at its head. The walk
	// stops at an equal time, so of two events due together the one added later runs first.
	while (cur && cur->time < te->time) {
		prev = cur;
		cur = cur->next;
	}
	te->next = cur;
	if (prev)
		prev->next = te;
	else
		_timeEventList = te;
}

// Clearing _runningTimeEvent tells processTimeEvents that the event it is firing has already been
// deleted, so that it does not delete it a second time.
void SimonEngine::delTimeEvent(TimeEvent *te) {
	if (te == _runningTimeEvent)
		_runningTimeEvent = nullptr;
	if (te == _timeEventList) {
		_timeEventList = te->next;
	} else {
		TimeEvent *cur = _timeEventList;
		if (!cur)
			error("delTimeEvent: none available");
		while (cur->next != te) {
			cur = cur->next;
			if (!cur)
				error("delTimeEvent: no such te");
		}
		cur->next = te->next;
	}
	delete te;
}

void SimonEngine::clearTimeEvents() {
	while (_timeEventList) {
		TimeEvent *next = _timeEventList->next;
		delete _timeEventList;
		_timeEventList = next;
	}
	_runningTimeEvent = nullptr;
}

bool SimonEngine::processTimeEvents() {
	// The time is taken once for the whole loop. An event added by a running subroutine is handled
	// in this call only if it is due by this moment.
	const uint32 now = currentSeconds() - _baseTime;
	bool ran = false;
	while (_timeEventList && _timeEventList->time <= now && !_quitRequested) {
		ran = true;
		TimeEvent *te = _timeEventList;
		_runningTimeEvent = te;
		fireTimeEvent(te);
		// Still set means the subroutine did not delete its own event. The event is removed by
		// pointer and not as the list's head, since the subroutine may have added an earlier one
		// in front.
		if (_runningTimeEvent) {
			_runningTimeEvent = nullptr;
			delTimeEvent(te);
		}
	}
	return ran;
}

void SimonEngine::fireTimeEvent(TimeEvent *te) {
	_sentenceVerb = 0;
	if (_scriptCutShort)
		return;
	Subroutine *sub = getSubroutineByID(te->subroutineId);
	if (sub)
		startSubroutineEx(sub);
	// Whatever the subroutine left in the flag is cleared, as a set flag would make the next event
	// return before it runs.
	_scriptCutShort = 0;
}

} // End of namespace Simon
