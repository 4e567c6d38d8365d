// The game logic modules of the later HE games.
#include "scumm/logic_he.h"

#include "common/debug.h"
#include "scumm/scumm_he.h"
#include "scumm/util.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Scumm {

// File-local helpers, named so they meet no other file's in a unity batch.
namespace logic_he {

// Answers the numbered operations that game scripts call: makeLogicHE picks one module for the
// game, and that module's dispatch switches on the operation number. Most operations leave their
// results in global variables from 108 up or in a script array, and the return value is only a
// plain answer. The race module keeps its camera in _workInts and its matrices in _workDoubles
// between calls, so 1100 has to set the scale and view before 1101, 1102, 1110, 1120 or 1130 use
// them. The fun-shop and football modules carry no results from one call to the next.
// Floating-point results pass through toInt on their way to the scripts.
const double kDegToRad = 0.017453292519943295;
const double kRadToDeg = 57.29577951308232;

// The most arguments any operation reads (race 1100 takes eleven).
const int kMaxOpArgs = 16;

// The operation's arguments in a zeroed table: a script that passes too few gets zeros
// instead of whatever lies past its list.
struct OpArgs {
	// Operations index this table with fixed subscripts and no bounds check, so it must stay
	// larger than the highest subscript in use.
	int32 a[kMaxOpArgs];
	// With two arguments a[2] to a[15] stay 0; from a list of twenty only the first sixteen are
	// copied. A null list leaves the whole table zero.
	OpArgs(int numArgs, const int32 *args) {
		memset(a, 0, sizeof(a));
		if (args && numArgs > 0)
			memcpy(a, args, sizeof(int32) * (size_t)(numArgs < kMaxOpArgs ? numArgs : kMaxOpArgs));
	}
};

} // End of namespace logic_he

// ---- the plain module ----

LogicHE::LogicHE(ScummEngine_v90he *vm) : _vm(vm) {
	// The zero fill matters: the matrix builders skip their zero elements, and getFloat reads
	// zeroed entries as 0.0.
	_workInts = (int32 *)calloc(kWorkInts, sizeof(int32));
	_workDoubles = (double *)calloc(kWorkDoubles, sizeof(double));
	if (!_workInts || !_workDoubles)
		error("Out of memory while allocating %d", (int)(kWorkInts * sizeof(int32) + kWorkDoubles * sizeof(double)));
}

// The module owns both buffers. The destructor is virtual because makeLogicHE hands out derived
// modules as LogicHE pointers.
LogicHE::~LogicHE() {
	free(_workInts);
	free(_workDoubles);
}

int LogicHE::versionID() {
	return 1;
}

// Casting a double outside the 32-bit range is undefined in C++, so the limits are tested before
// the cast: 1e10 becomes INT32_MAX. NaN goes first because it fails both comparisons and would
// reach the cast.
int32 LogicHE::toInt(double value) {
	if (std::isnan(value))
		return 0;
	if (value >= 2147483647.0)
		return INT32_MAX;
	if (value <= -2147483648.0)
		return INT32_MIN;
	return (int32)value;
}

int32 LogicHE::roundToInt(double value) {
	return toInt(value + 0.5);
}

void LogicHE::writeScummVar(int var, int32 value) {
	_vm->writeVar((uint)var, value);
}

// readArray is given a variable number, not an array number, so the array is first stored in that
// variable.
int32 LogicHE::readArrayCell(int array, int row, int column) {
	*_vm->varAddress(_vm->VAR_U32_ARRAY_UNK, "VAR_U32_ARRAY_UNK", __FILE__, __LINE__) = array;
	// 116 is VAR_U32_ARRAY_UNK in every game that has a module.
	return _vm->readArray(116, row, column);
}

void LogicHE::writeArrayCell(int array, int row, int column, int32 value) {
	*_vm->varAddress(_vm->VAR_U32_ARRAY_UNK, "VAR_U32_ARRAY_UNK", __FILE__, __LINE__) = array;
	// 116 has to be the number of the variable assigned just above, or the write goes to another
	// array.
	_vm->writeArray(116, row, column, value);
}

void LogicHE::printDispatch(int op, int numArgs, const int32 *args) {
	// 27 arguments of eleven characters do not fit: the list is cut with "..." instead.
	char text[256];
	// sizeof counts the terminating zero, so this reserves 6 bytes: the longest ending plus its
	// terminator.
	const size_t tail = sizeof("...])");
	int len = snprintf(text, sizeof(text), "LogicHE::dispatch(%d, %d, [", op, numArgs);
	bool cut = false;
	for (int i = 0; args && i < numArgs; i++) {
		char number[32];
		const int n = snprintf(number, sizeof(number), i ? ", %d" : "%d", args[i]);
		// Testing before each append keeps room for the ending. At len 245, a 7-character number
		// gives 245 + 7 + 6 = 258, over 256, so the list is cut there.
		if ((size_t)(len + n) + tail > sizeof(text)) {
			cut = true;
			break;
		}
		// The extra byte copies the terminator, so text is a valid string after every append.
		memcpy(text + len, number, (size_t)n + 1);
		len += n;
	}
	snprintf(text + len, sizeof(text) - (size_t)len, "%s])", cut ? "..." : "");
	debug(0, "%s", text);
}

int32 LogicHE::dispatch(int op, int numArgs, const int32 *args) {
	printDispatch(op, numArgs, args);
	return 1;
}

// ---- the race module ----

LogicHErace::LogicHErace(ScummEngine_v90he *vm) : LogicHE(vm) {
}

// memcpy moves the bit pattern unchanged; reading the int32 through a float pointer would break
// the aliasing rules.
float LogicHErace::getFloat(int entry) const {
	float f;
	memcpy(&f, &_workInts[entry], sizeof(f));
	return f;
}

void LogicHErace::setFloat(int entry, float value) {
	memcpy(&_workInts[entry], &value, sizeof(value));
}

// Only the non-zero elements are written: the zero ones stay as they were made.
void LogicHErace::buildPitchMatrix(double degrees) {
	const double c = cos(degrees * logic_he::kDegToRad), s = sin(degrees * logic_he::kDegToRad);
	double *m = _workDoubles;
	// m[1], m[2], m[3] and m[6] are the elements left at the zero from the constructor's calloc.
	m[0] = 1;
	m[4] = c;
	m[5] = s;
	m[7] = -s;
	m[8] = c;
}

// At 90 degrees the rows come out as about (0, 0, -1), (0, 1, 0), (1, 0, 0). op_1120 multiplies a
// row vector by this matrix, so the signs of m[2] and m[6] set the direction of the turn.
void LogicHErace::buildYawMatrix(double degrees) {
	const double c = cos(degrees * logic_he::kDegToRad), s = sin(degrees * logic_he::kDegToRad);
	double *m = _workDoubles + 9;
	m[0] = c;
	m[2] = -s;
	m[4] = 1;
	m[6] = s;
	m[8] = c;
}

void LogicHErace::buildRollMatrix(double degrees) {
	const double c = cos(degrees * logic_he::kDegToRad), s = sin(degrees * logic_he::kDegToRad);
	double *m = _workDoubles + 18;
	m[0] = c;
	m[1] = s;
	m[3] = -s;
	m[4] = c;
	m[8] = 1;
}

// Unknown operations answer 0 without a debug line, unlike the plain module.
int32 LogicHErace::dispatch(int op, int numArgs, const int32 *args) {
	const logic_he::OpArgs a(numArgs, args);
	switch (op) {
	case 1003:
		return op_1003(a.a);
	case 1004:
		return op_1004(a.a);
	case 1100:
		return op_1100(a.a);
	case 1101:
		return op_1101(a.a);
	case 1102:
		return op_1102(a.a);
	case 1103:
		return op_1103(a.a);
	case 1110:
		return op_1110();
	case 1120:
		return op_1120(a.a);
	case 1130:
		return op_1130(a.a);
	case 1140:
		return op_1140(a.a);
	default:
		return 0;
	}
}

// The angle of (a1, a0) in degrees, times a2.
int32 LogicHErace::op_1003(const int32 *a) {
	// A factor of 0 counts as 1. For a0 = 1 and a1 = 2 the angle is 26.565 degrees: a2 = 0 stores
	// 26 and a2 = 100 stores 2656, so the factor keeps decimals that truncation would drop.
	const double k = a[2] ? a[2] : 1;
	writeScummVar(108, toInt(atan2((double)a[0], (double)a[1]) * logic_he::kRadToDeg * k));
	return 1;
}

// The square root of a0, times a1; a negative a0 gives 0.
int32 LogicHErace::op_1004(const int32 *a) {
	// A factor of 0 counts as 1 here too: the root of 2 stores 1, or 141 with a factor of 100. The
	// root of a negative number is NaN, which toInt turns into 0.
	const double k = a[1] ? a[1] : 1;
	writeScummVar(108, toInt(sqrt((double)(float)a[0]) * k));
	return 1;
}

// Sets up the whole camera. Positions and angles arrive as integers multiplied by a[10], so 4500
// with a scale of 100 means 45. a[8], a[9] and a[10] are divisors and must be non-zero.
int32 LogicHErace::op_1100(const int32 *a) {
	const float scale = (float)a[10];
	setFloat(kCamX, (float)a[0] / scale);
	setFloat(kCamY, (float)a[1] / scale);
	setFloat(kCamZ, (float)a[2] / scale);
	setFloat(kPitch, (float)a[3] / scale);
	setFloat(kYaw, (float)a[4] / scale);
	buildYawMatrix(getFloat(kYaw));
	setFloat(kRoll, (float)a[5] / scale);
	buildRollMatrix(getFloat(kRoll));

	setFloat(kScale, scale);
	setFloat(kScreenW, (float)a[8]);
	setFloat(kScreenH, (float)a[9]);
	setFloat(kViewH, (float)a[6] / scale);
	setFloat(kViewV, (float)a[7] / scale);
	// Degrees per screen pixel: a view of 6000 at scale 100 over 640 pixels is 60 / 640 = 0.09375.
	setFloat(kDegPerPixelH, (float)a[6] / (float)a[8] / scale);
	setFloat(kDegPerPixelV, (float)a[7] / (float)a[9] / scale);

	// The script gets the same ratio scaled up: 6000 / 640 * 100 = 937.5, stored as 937.
	writeScummVar(108, toInt((float)a[6] / (float)a[8] * scale));
	writeScummVar(109, toInt((float)a[7] / (float)a[9] * scale));

	// The view reaches half its vertical angle to either side of the pitch: pitch 30 with a view
	// of 40 gives 10 and 50. op_1120 counts vertical pixels from the low edge.
	setFloat(kViewLow, (float)((double)getFloat(kPitch) - (double)getFloat(kViewV) * 0.5));
	setFloat(kViewHigh, (float)((double)getFloat(kPitch) + (double)getFloat(kViewV) * 0.5));
	writeScummVar(110, toInt((double)a[10] * getFloat(kViewLow)));
	writeScummVar(111, toInt((double)a[10] * getFloat(kViewHigh)));

	// Ground distance is camera height over the tangent of the edge angle: height 100 at 45
	// degrees reaches about 100. With a positive height and scale, an edge at exactly 0 degrees
	// gives infinity, which toInt stores as INT32_MAX.
	setFloat(kGroundHigh, (float)(getFloat(kCamY) / tan(getFloat(kViewHigh) * logic_he::kDegToRad)));
	setFloat(kGroundLow, (float)(getFloat(kCamY) / tan(getFloat(kViewLow) * logic_he::kDegToRad)));
	writeScummVar(112, toInt((double)a[10] * getFloat(kGroundHigh)));
	writeScummVar(113, toInt((double)a[10] * getFloat(kGroundLow)));
	return 1;
}

// Rebuilds only the matrices whose angle changed. The exact float comparison works because the
// same input over the same scale gives the same float that was stored.
int32 LogicHErace::op_1101(const int32 *a) {
	const float scale = getFloat(kScale);
	bool changed = false;
	float angle = (float)a[0] / scale;
	if (angle != getFloat(kPitch)) {
		setFloat(kPitch, angle);
		buildPitchMatrix(angle);
		changed = true;
	}
	angle = (float)a[1] / scale;
	if (angle != getFloat(kYaw)) {
		setFloat(kYaw, angle);
		buildYawMatrix(angle);
		changed = true;
	}
	angle = (float)a[2] / scale;
	if (angle != getFloat(kRoll)) {
		setFloat(kRoll, angle);
		buildRollMatrix(angle);
		changed = true;
	}
	// Unchanged angles answer the first one scaled, as the games were made with.
	return changed ? 1 : toInt((float)a[0] / scale);
}

// Counts on kCamX, kCamY and kCamZ being consecutive entries. A camera that did not move answers
// the scale instead of 1.
int32 LogicHErace::op_1102(const int32 *a) {
	const float scale = getFloat(kScale);
	bool changed = false;
	for (int i = 0; i < 3; i++) {
		const float v = (float)a[i] / scale;
		if (v != getFloat(kCamX + i)) {
			setFloat(kCamX + i, v);
			changed = true;
		}
	}
	return changed ? 1 : toInt(scale);
}

// sin and cos of a0 / a1 degrees, times a2. Without a divisor there is no angle: both 0.
int32 LogicHErace::op_1103(const int32 *a) {
	if (a[1] == 0) {
		writeScummVar(108, 0);
		writeScummVar(109, 0);
		return 1;
	}
	// The division is in integers, so only whole degrees count: 4550 / 100 is 45, and with a2 =
	// 1000 the sine stores 707. The 64-bit cast keeps INT32_MIN / -1 from overflowing.
	const double t = (double)((int64)a[0] / a[1]) * logic_he::kDegToRad;
	writeScummVar(108, toInt(sin(t) * a[2]));
	writeScummVar(109, toInt(cos(t) * a[2]));
	return 1;
}

// op_1100 stored these ratios already divided by the scale. One multiplication undoes that and the
// second gives the value it reported: 0.09375 * 100 * 100 = 937.5, stored as 937.
int32 LogicHErace::op_1110() {
	const double scale = getFloat(kScale);
	writeScummVar(108, toInt(getFloat(kDegPerPixelH) * scale * scale));
	writeScummVar(109, toInt(getFloat(kDegPerPixelV) * scale * scale));
	writeScummVar(110, toInt(scale));
	return 1;
}

// The screen position of the world point (a0, a1, a2) seen from the camera.
int32 LogicHErace::op_1120(const int32 *a) {
	const float scale = getFloat(kScale);
	const float dx = (float)a[0] / scale - getFloat(kCamX);
	const float dy = (float)a[1] / scale - getFloat(kCamY);
	const float dz = (float)a[2] / scale - getFloat(kCamZ);
	// Only the yaw is applied as a matrix. The pitch enters below as an angle, through the
	// subtraction of kViewLow, which already contains it.
	const double *y = _workDoubles + 9;
	// p is the sideways offset, q the vertical one and w the depth. At yaw 90 a point with dx = 1
	// gets p near 0 and w = -1, so it lies behind the camera.
	const double p = dx * y[0] + dy * y[3] + dz * y[6];
	const double q = dx * y[1] + dy * y[4] + dz * y[7];
	const double w = dx * y[2] + dy * y[5] + dz * y[8];
	const double h = atan2(p, w) * logic_he::kRadToDeg;
	const double v = atan2(q, w) * logic_he::kRadToDeg;
	// Horizontal pixels count from the middle of the view, vertical ones from its low edge. At
	// 0.09375 degrees per pixel, 10 degrees to the side stores 106.
	writeScummVar(108, toInt(h / getFloat(kDegPerPixelH)));
	writeScummVar(109, toInt((v - getFloat(kViewLow)) / getFloat(kDegPerPixelV)));
	return 1;
}

// (a1, a2) turned by a0 / scale degrees.
int32 LogicHErace::op_1130(const int32 *a) {
	// The scale is the one op_1100 stored. Turning (10, 0) by 90 degrees stores 0 and -10.
	const double t = a[0] / (double)getFloat(kScale) * logic_he::kDegToRad;
	const double c = cos(t), s = sin(t);
	writeScummVar(108, toInt(a[1] * c + a[2] * s));
	writeScummVar(109, toInt(a[2] * c - a[1] * s));
	return 1;
}

// The velocity (a0, a1) bounced off a surface whose normal points along (a2, a3), damped.
// A zero normal bounces nothing and only damps.
int32 LogicHErace::op_1140(const int32 *a) {
	// The squares are taken in doubles, since those of large 32-bit components would overflow.
	const double len = sqrt((double)a[2] * a[2] + (double)a[3] * a[3]);
	const double nx = len > 0 ? a[2] / len : 0.0;
	const double ny = len > 0 ? a[3] / len : 0.0;
	// k is the speed along the unit normal; taking it away twice reverses that part. Velocity (10,
	// -20) against normal (0, 5) has k = -20 and stores 8 and 20.
	const double k = a[0] * nx + a[1] * ny;
	writeScummVar(108, toInt((a[0] - 2 * k * nx) * 0.86956525));
	double vy = a[1] - 2 * k * ny;
	// The y speed is damped only when the normal has no y part: (10, -20) against (5, 0) stores -8
	// and -16.
	if (a[3] == 0)
		vy *= 0.8333333134651184;
	writeScummVar(109, toInt(vy));
	return 1;
}

// ---- the fun-shop module ----

namespace logic_he {

// Zero matches no sign, so checkShape counts an endpoint lying exactly on the other line as
// touching it.
bool sameSign(int32 a, int32 b) {
	return a != 0 && b != 0 && (a < 0) == (b < 0);
}

// The four points of a fun-shop shape: row 0, columns 519/520 .. 525/526.
const int kShapeColumn = 519;

} // End of namespace logic_he

LogicHEfunshop::LogicHEfunshop(ScummEngine_v90he *vm) : LogicHE(vm) {
}

// The answer is 0 for every operation; results go into the script array, and unknown numbers are
// ignored.
int32 LogicHEfunshop::dispatch(int op, int numArgs, const int32 *args) {
	const logic_he::OpArgs a(numArgs, args);
	switch (op) {
	case 1004:
		op_1004(a.a);
		break;
	case 1005:
		op_1005(a.a);
		break;
	default:
		break;
	}
	return 0;
}

// Puts each line as a * x + b * y + c = 0 and inserts the other segment's ends. Two results of the
// same sign mean both ends lie on one side, so there is no crossing. x and y are written only when
// the answer is 1.
int LogicHEfunshop::checkShape(int32 x1, int32 y1, int32 x2, int32 y2, int32 x3, int32 y3, int32 x4, int32 y4,
                               int32 &x, int32 &y) {
	const int32 a1 = wrapSub(y2, y1), b1 = wrapSub(x1, x2);
	const int32 c1 = wrapSub(wrapMul(x2, y1), wrapMul(x1, y2));
	const int32 r3 = wrapAdd(wrapAdd(wrapMul(a1, x3), wrapMul(b1, y3)), c1);
	const int32 r4 = wrapAdd(wrapAdd(wrapMul(a1, x4), wrapMul(b1, y4)), c1);
	if (logic_he::sameSign(r3, r4))
		return 0;

	const int32 a2 = wrapSub(y4, y3), b2 = wrapSub(x3, x4);
	const int32 c2 = wrapSub(wrapMul(x4, y3), wrapMul(x3, y4));
	const int32 r1 = wrapAdd(wrapAdd(wrapMul(a2, x1), wrapMul(b2, y1)), c2);
	const int32 r2 = wrapAdd(wrapAdd(wrapMul(a2, x2), wrapMul(b2, y2)), c2);
	if (logic_he::sameSign(r1, r2))
		return 0;

	// A zero determinant means parallel lines. Parallel segments lying apart have already left
	// through the sign tests.
	const int32 denom = wrapSub(wrapMul(a1, b2), wrapMul(a2, b1));
	if (denom == 0)
		return 2;

	// Half the divisor, with the numerator's sign, rounds the quotient to the nearest.
	const int32 offset = (int32)((denom < 0 ? 0u - (uint32)denom : (uint32)denom) / 2);
	// For (0, 0)-(10, 10) and (0, 10)-(10, 0), denom is -200, offset 100 and num -1000, so x =
	// -1100 / -200 = 5 after truncation.
	int32 num = wrapSub(wrapMul(b1, c2), wrapMul(b2, c1));
	x = wrapDiv(num < 0 ? wrapSub(num, offset) : wrapAdd(num, offset), denom);
	num = wrapSub(wrapMul(a2, c1), wrapMul(a1, c2));
	y = wrapDiv(num < 0 ? wrapSub(num, offset) : wrapAdd(num, offset), denom);
	return 1;
}

void LogicHEfunshop::op_1004(const int32 *a) {
	double px[4], py[4];
	for (int i = 0; i < 4; i++) {
		px[i] = readArrayCell(a[0], 0, logic_he::kShapeColumn + 2 * i);
		py[i] = readArrayCell(a[0], 0, logic_he::kShapeColumn + 2 * i + 1);
	}

	int32 cx = 0, cy = 0;
	// Points 0 and 2, then 1 and 3, are passed as the two segments, which makes them the
	// diagonals. Any answer but 1 leaves no centre to turn about.
	if (checkShape(toInt(px[0]), toInt(py[0]), toInt(px[2]), toInt(py[2]), toInt(px[1]), toInt(py[1]),
	               toInt(px[3]), toInt(py[3]), cx, cy) != 1)
		error("LogicHEfunshop::op_1004: Your shape has defied the laws of physics\n");

	const double turn = a[1] * logic_he::kDegToRad;
	for (int i = 0; i < 4; i++) {
		const double x = px[i] - cx, y = py[i] - cy;
		double angle = atan2(y, x);
		// Moves the angle from atan2's range into 0 to 2 pi; a whole extra turn leaves sine and
		// cosine the same.
		if (angle <= 0)
			angle += 6.283185307179586;
		angle += turn;
		const double radius = sqrt(x * x + y * y);
		// The centre is not added back, because the shift to the axes below would cancel it.
		px[i] = radius * cos(angle);
		py[i] = radius * sin(angle);
	}

	// The turned shape is moved back to touch both axes.
	double minX = px[0], minY = py[0];
	for (int i = 1; i < 4; i++) {
		if (px[i] < minX)
			minX = px[i];
		if (py[i] < minY)
			minY = py[i];
	}
	// Subtracting the minimum makes every coordinate zero or more, so roundToInt gives the nearest
	// integer: -5 and 5 become 0 and 10.
	for (int i = 0; i < 4; i++) {
		writeArrayCell(a[0], 0, logic_he::kShapeColumn + 2 * i, roundToInt(px[i] - minX));
		writeArrayCell(a[0], 0, logic_he::kShapeColumn + 2 * i + 1, roundToInt(py[i] - minY));
	}
}

// The percentages are changes: 50 stretches 10 to 15, and -100 flattens the axis to 0. Scaling is
// from the origin, so a corner at (0, 0) stays put.
void LogicHEfunshop::op_1005(const int32 *a) {
	const double sx = 1 + a[1] * 0.01, sy = 1 + a[2] * 0.01;
	for (int i = 0; i < 4; i++) {
		const double x = readArrayCell(a[0], 0, logic_he::kShapeColumn + 2 * i);
		const double y = readArrayCell(a[0], 0, logic_he::kShapeColumn + 2 * i + 1);
		writeArrayCell(a[0], 0, logic_he::kShapeColumn + 2 * i, roundToInt(x * sx));
		writeArrayCell(a[0], 0, logic_he::kShapeColumn + 2 * i + 1, roundToInt(y * sy));
	}
}

// ---- the football module ----

LogicHEfootball::LogicHEfootball(ScummEngine_v90he *vm) : LogicHE(vm) {
}

int32 LogicHEfootball::dispatch(int op, int numArgs, const int32 *args) {
	const logic_he::OpArgs a(numArgs, args);
	switch (op) {
	case 1004:
		return op_1004(a.a);
	case 1006:
		return op_1006(a.a);
	case 1007:
		return op_1007(a.a);
	case 1010:
		return op_1010(a.a);
	case 1022:
		return op_1022(a.a);
	case 1023:
		return op_1023(a.a);
	case 1024:
		return op_1024();
	// The one operation whose answer is a result itself: the array cell goes straight back to the
	// script.
	case 8221968:
		return readArrayCell(a.a[0], a.a[1], a.a[2]);
	default:
		break;
	}
	// These numbers are accepted and do nothing. Any other unknown one is printed with its
	// arguments before the error.
	if ((op >= 1492 && op <= 1514) || op == 1555 || (op >= 2200 && op <= 2228) || (op >= 3000 && op <= 3004))
		return 0;
	printDispatch(op, numArgs, args);
	error("Tell me how to reproduce it");
}

// The plane through three field points, and its height at (a6, a7).
int32 LogicHEfootball::op_1004(const int32 *a) {
	const double dz = (double)a[5] - a[2];
	const double f = ((double)a[4] - a[1]) / dz;
	const double g = ((double)a[3] - a[0]) / dz;
	// e is chosen so that the expression below gives a2 at the point (a0, a1).
	const double e = a[2] - a[0] * g - a[1] * f;
	writeScummVar(108, toInt(a[6] * g + a[7] * f + e));
	writeScummVar(109, toInt(e));
	writeScummVar(110, toInt(f));
	writeScummVar(111, toInt(g));
	return 1;
}

// Field to screen: the x scale shrinks as a[1] grows, while a[2] only moves the point up. (0, 0,
// 0) lands on (46, 614) and (1000, 0, 0) on (169, 614).
int32 LogicHEfootball::op_1006(const int32 *a) {
	writeScummVar(108, toInt((1 - a[1] * 0.00029411764 * 0.053050399) * a[0] * 0.12360656 + a[1] * 0.011764706 + 46.0));
	writeScummVar(109, toInt(640.0 - a[2] * 0.12360656 - a[1] * 0.11588235 - 26.0));
	return 1;
}

// Points are pulled towards the middle, 304, as a[2] grows: with a[2] = 100, an a[1] of 500 gives
// 174 and 1000 gives 305.
int32 LogicHEfootball::op_1007(const int32 *a) {
	const double s = a[1] * 0.32;
	writeScummVar(108, toInt(s <= 304.0 ? s + a[2] * 0.142 : s - a[2] * 0.142));
	writeScummVar(109, toInt((1000.0 - a[2]) * 0.48));
	return 1;
}

// Inverse of op_1006 for a[2] = 0. f is found first because the x scale depends on it. Truncation
// loses a little: (169, 614) returns 995 for an original 1000.
int32 LogicHEfootball::op_1010(const int32 *a) {
	const double f = (640.0 - a[1] - 26.0) * 8.6294413;
	writeScummVar(108, toInt((a[0] - 46.0 - f * 0.011764706) / ((1 - f * 0.00029411764 * 0.053050399) * 0.12360656)));
	writeScummVar(109, toInt(f));
	return 1;
}

// The vector from (a0, a1, a2) to (a3, a4, a5), shortened to length a6 when longer.
int32 LogicHEfootball::op_1022(const int32 *a) {
	const double dx = (double)a[3] - a[0], dy = (double)a[4] - a[1], dz = (double)a[5] - a[2];
	const double len = sqrt(dx * dx + dy * dy + dz * dz);
	// (30, 40, 0) with a limit of 5 becomes (3, 4, 0). If both limit and length are 0, the
	// quotients are NaN and toInt stores zeros.
	if (a[6] <= len) {
		writeScummVar(108, toInt(a[6] * dx / len));
		writeScummVar(109, toInt(a[6] * dy / len));
		writeScummVar(110, toInt(a[6] * dz / len));
	} else {
		writeScummVar(108, toInt(dx));
		writeScummVar(109, toInt(dy));
		writeScummVar(110, toInt(dz));
	}
	return 1;
}

// Where the line through (a0, a1) and (a2, a3) meets the circle at (a4, a5) of radius a6.
int32 LogicHEfootball::op_1023(const int32 *a) {
	const double x0 = a[0], y0 = a[1], cx = a[4], cy = a[5], r = a[6];
	const double m = ((double)a[3] - y0) / ((double)a[2] - x0);
	const double sq = m * m + 1;
	const double d = 2 * m * cx * (cy + y0 + m * x0) + r * r * sq + cx * cx - x0 * x0 * m * m - 2 * m * x0 * cy -
	                 2 * y0 * cy - y0 * y0 - cy * cy;
	// A negative d has no real root, so all four results are cleared.
	if (d < 0) {
		for (int v = 108; v <= 111; v++)
			writeScummVar(v, 0);
		return 1;
	}
	const double s = sqrt(d);
	const double b = m * cy + cx + m * y0 + m * m * x0;
	double x1 = (b - s) / sq, x2 = (b + s) / sq;
	// x1 starts as the smaller root. When both lie beyond x0 they are swapped, so the one nearer
	// x0 is reported first: with x0 = 0, roots 3 and 7 report 3 first.
	if (x0 - x1 < 0 && x0 - x2 < 0) {
		const double t = x1;
		x1 = x2;
		x2 = t;
	}
	const double y1 = x1 * m - m * x0 - y0, y2 = x2 * m - m * x0 - y0;
	writeScummVar(108, toInt(x2));
	writeScummVar(109, toInt(y2));
	writeScummVar(110, toInt(x1));
	writeScummVar(111, toInt(y1));
	return 1;
}

// Stores the same zeros that op_1023 gives when d is negative.
int32 LogicHEfootball::op_1024() {
	for (int v = 108; v <= 111; v++)
		writeScummVar(v, 0);
	return 1;
}

// ---- the module of a game ----

LogicHE *makeLogicHE(ScummEngine_v90he *vm) {
	// The module is allocated here, and the caller takes ownership of it.
	switch (vm->_gameId) {
	case GID_PUTTRACE:
		return new LogicHErace(vm);
	case GID_FUNSHOP:
		return new LogicHEfunshop(vm);
	case GID_FOOTBALL:
		return new LogicHEfootball(vm);
	default:
		return new LogicHE(vm);
	}
}

} // End of namespace Scumm
