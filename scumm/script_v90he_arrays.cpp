// Humongous 9.0 and 10.0: two-dimensional arrays made and reshaped with bounds of their own,
// rows sorted by one column, and the HE 10.0 array opcodes with their renumbered
// sub-operations.
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/scumm_he.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Scumm {

namespace he_arrays {

typedef ScummEngine_v72he::ArrayHeader ArrayHeader;

// A sub-operation byte and the element type it asks for.
struct SubType {
	int sub, type;
};

const SubType kDimTypesV90[] = {
    {2, ScummEngine_v72he::kArrayTypeBit},  {3, ScummEngine_v72he::kArrayTypeNibble}, {4, ScummEngine_v72he::kArrayTypeByte},
    {5, ScummEngine_v72he::kArrayTypeInt},  {6, ScummEngine_v72he::kArrayTypeDword},  {7, ScummEngine_v72he::kArrayTypeString},
};
const SubType kRedimTypesV90[] = {
    {4, ScummEngine_v72he::kArrayTypeByte}, {5, ScummEngine_v72he::kArrayTypeInt}, {6, ScummEngine_v72he::kArrayTypeDword}};
const SubType kDimTypesV100[] = {
    {41, ScummEngine_v72he::kArrayTypeBit}, {44, ScummEngine_v72he::kArrayTypeNibble}, {45, ScummEngine_v72he::kArrayTypeByte},
    {77, ScummEngine_v72he::kArrayTypeString}, {42, ScummEngine_v72he::kArrayTypeInt},  {43, ScummEngine_v72he::kArrayTypeDword},
};
const SubType kRedimTypesV100[] = {
    {45, ScummEngine_v72he::kArrayTypeByte}, {42, ScummEngine_v72he::kArrayTypeInt}, {43, ScummEngine_v72he::kArrayTypeDword}};

// The type of the sub-operation, 0 when the table has none.
template <size_t N>
int typeOf(const SubType (&table)[N], int sub) {
	for (const SubType &t : table)
		if (t.sub == sub)
			return t.type;
	return 0;
}

// A two-dimensional definition of its own bounds: the last value pushed chooses whether the
// rows or the columns came first. name is the handler's, for the message.
template <size_t N>
void dim2dim2Array(ScummEngine_v72he &e, const SubType (&table)[N], const char *name) {
	const int sub = e.fetchScriptByte();
	const int type = typeOf(table, sub);
	if (!type)
		error("%s: default case %d", name, sub);
	const int array = e.fetchScriptWord();
	int dim2start, dim2end, dim1start, dim1end;
	if (e.pop() == 2) {
		dim1end = e.pop();
		dim1start = e.pop();
		dim2end = e.pop();
		dim2start = e.pop();
	} else {
		dim2end = e.pop();
		dim2start = e.pop();
		dim1end = e.pop();
		dim1start = e.pop();
	}
	e.defineArray(array, type, dim2start, dim2end, dim1start, dim1end);
}

// New bounds and type for an array of the same size, the bounds popped before the sub-operation.
template <size_t N>
void redim2dimArray(ScummEngine_v72he &e, const SubType (&table)[N], const char *name) {
	const int dim1end = e.pop(), dim1start = e.pop(), dim2end = e.pop(), dim2start = e.pop();
	const int sub = e.fetchScriptByte();
	const int type = typeOf(table, sub);
	if (!type)
		error("%s: default type %d", name, sub);
	e.redimArray(e.fetchScriptWord(), dim2start, dim2end, dim1start, dim1end, type);
}

// The HE 7.2 number of an HE 10.0 array sub-operation, 0 for one that has none.
int arrayOpOfV100(int sub) {
	switch (sub) {
	case 35: return 194; // a formatted text
	case 77: return 7;   // a text
	case 128: return 212; // a row from a list
	case 129: return 208; // values from a column on
	case 130: return 126; // a range filled from a list
	case 131: return 127; // a range copied from another array
	case 133: return 128; // a range filled with a ramp
	default: return 0;
	}
}

// Row keys of a 16- or 32-bit array, each with its row's place so equal keys keep their order.
struct RowKey {
	int32 key, row;
};

int32 keyAt(const byte *p, int type) {
	return type == ScummEngine_v72he::kArrayTypeInt ? (int16)READ_LE_UINT16(p) : (int32)READ_LE_UINT32(p);
}

} // namespace he_arrays

void ScummEngine_v90he::o90_dim2dim2Array() {
	he_arrays::dim2dim2Array(*this, he_arrays::kDimTypesV90, "o90_dim2dim2Array");
}

void ScummEngine_v90he::o90_redim2dimArray() {
	he_arrays::redim2dimArray(*this, he_arrays::kRedimTypesV90, "o90_redim2dimArray");
}

void ScummEngine_v90he::o90_sortArray() {
	const int sub = fetchScriptByte();
	if (sub != 129 && sub != 134)
		error("o90_sortArray: Unknown case %d", sub);
	const int array = fetchScriptWord();
	const int sortOrder = pop();
	int dim1end = pop(), dim1start = pop(), dim2end = pop(), dim2start = pop();
	const ArrayHeader *ah = lookupHEArray(array);
	if (!ah) {
		warning("o90_sortArray: variable %d holds no array", array);
		return;
	}
	// -1 stands for the array's own bound.
	if (dim2start == -1)
		dim2start = ah->dim2start();
	if (dim2end == -1)
		dim2end = ah->dim2end();
	if (dim1start == -1)
		dim1start = ah->dim1start();
	if (dim1end == -1)
		dim1end = ah->dim1end();
	sortArray(array, dim2start, dim2end, dim1start, dim1end, sortOrder);
}

void ScummEngine_v90he::sortArray(int array, int dim2start, int dim2end, int dim1start, int dim1end, int sortOrder) {
	debug(5, "sortArray(%d, [%d,%d,%d,%d], %d)", array, dim2start, dim2end, dim1start, dim1end, sortOrder);
	if (!lookupHEArray(array)) {
		warning("sortArray: variable %d holds no array", array);
		return;
	}
	if (dim1start != dim1end) {
		warning("sortArray: array %d sorted by columns %d to %d, not one column", array, dim1start, dim1end);
		return;
	}
	checkArrayLimits(array, dim2start, dim2end, dim1start, dim1end);
	ArrayHeader *ah = lookupHEArray(array);
	const int type = ah->type();
	// Byte and text rows all compare equal: no order to impose.
	if (type == kArrayTypeByte || type == kArrayTypeString)
		return;
	if (type != kArrayTypeInt && type != kArrayTypeDword)
		error("Invalid array type");

	const int elementSize = type == kArrayTypeInt ? 2 : 4;
	const size_t rowBytes = (size_t)(ah->dim1end() - ah->dim1start() + 1) * elementSize;
	const int rows = dim2end - dim2start + 1;
	byte *first = ah->data() + (size_t)(dim2start - ah->dim2start()) * rowBytes;
	const size_t keyOffset = (size_t)(dim1start - ah->dim1start()) * elementSize;

	std::vector<he_arrays::RowKey> keys((size_t)rows);
	for (int i = 0; i < rows; i++)
		keys[i] = {he_arrays::keyAt(first + i * rowBytes + keyOffset, type), i};
	if (sortOrder > 0)
		std::sort(keys.begin(), keys.end(), [](const he_arrays::RowKey &a, const he_arrays::RowKey &b) {
			return a.key != b.key ? a.key > b.key : a.row < b.row;
		});
	else
		std::sort(keys.begin(), keys.end(), [](const he_arrays::RowKey &a, const he_arrays::RowKey &b) {
			return a.key != b.key ? a.key < b.key : a.row < b.row;
		});

	// Rows move whole: from a copy of the range into their sorted places.
	const std::vector<byte> copy(first, first + rows * rowBytes);
	for (int i = 0; i < rows; i++)
		memcpy(first + i * rowBytes, copy.data() + keys[i].row * rowBytes, rowBytes);
}

void ScummEngine_v100he::o100_arrayOps() {
	const int sub = fetchScriptByte();
	const int array = fetchScriptWord();
	debug(1, "o100_arrayOps: array %d case %d", array, sub);
	const int op = he_arrays::arrayOpOfV100(sub);
	if (!op)
		error("o100_arrayOps: default case %d (array %d)", sub, array);
	arrayOp(op, array);
}

void ScummEngine_v100he::o100_dimArray() {
	const int sub = fetchScriptByte();
	const int array = fetchScriptWord();
	if (sub == 135) {
		nukeArray(array);
		return;
	}
	const int type = he_arrays::typeOf(he_arrays::kDimTypesV100, sub);
	if (!type)
		error("o100_dimArray: default case %d", sub);
	defineArray(array, type, 0, 0, 0, pop());
}

void ScummEngine_v100he::o100_dim2dimArray() {
	const int sub = fetchScriptByte();
	const int type = he_arrays::typeOf(he_arrays::kDimTypesV100, sub);
	if (!type)
		error("o100_dim2dimArray: default case %d", sub);
	const int array = fetchScriptWord();
	const int dim1end = pop();
	const int dim2end = pop();
	defineArray(array, type, 0, dim2end, 0, dim1end);
}

void ScummEngine_v100he::o100_dim2dim2Array() {
	he_arrays::dim2dim2Array(*this, he_arrays::kDimTypesV100, "o100_dim2dim2Array");
}

void ScummEngine_v100he::o100_redimArray() {
	const int dim1end = pop();
	const int dim2end = pop();
	const int sub = fetchScriptByte();
	const int type = he_arrays::typeOf(he_arrays::kRedimTypesV100, sub);
	if (!type)
		error("o100_redimArray: default type %d", sub);
	redimArray(fetchScriptWord(), 0, dim2end, 0, dim1end, type);
}

void ScummEngine_v100he::o100_redim2dimArray() {
	he_arrays::redim2dimArray(*this, he_arrays::kRedimTypesV100, "o100_redim2dimArray");
}

} // End of namespace Scumm
