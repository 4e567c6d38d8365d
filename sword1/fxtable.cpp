// Broken Sword 1: the effect table and the rooms' effects. Of the effect rows only some are known
// whole; the others keep their kind and, for random effects, their chance, but have no sample, so
// they queue nothing.
#include "sword1/sound.h"

namespace Sword1 {

// Holds the sound effects as two constant tables that are tied together by position. A room number
// picks a row of kRoomFxTable, and the numbers in that row pick rows of this table, so inserting
// or removing a row here would shift the meaning of every later effect number. A filled row gives
// the sample, the kind, a number that random effects use as their chance, and one triple per room,
// led by the room's number. Room 1, for example, lists effects 2, 3, 4 and 5, and row 2 carries
// {1, 12, 12} for that room.
const FxDef Sound::kFxTable[Sound::kFxCount] = {
	{0, 0, 0, {}}, // 0: none
	{0x0C000007, kFxSpot, 7, {{45, 4, 2}}}, // 1
	{0x06000012, kFxLoop, 0, {{1, 12, 12}, {2, 1, 1}, {3, 1, 1}, {4, 13, 13}, {5, 1, 1}, {8, 7, 7}}}, // 2
	{0x06000007, kFxRandom, 1200, {{1, 3, 3}, {3, 1, 1}, {4, 1, 1}, {5, 2, 2}, {8, 4, 4}, {18, 2, 3}}}, // 3
	{0, kFxRandom, 1200, {}}, // 4
	{0, kFxRandom, 1200, {}}, // 5
	{0, kFxSpot, 0, {}}, // 6
	{0, kFxSpot, 0, {}}, // 7
	{0, kFxSpot, 0, {}}, // 8
	{0, kFxLoop, 0, {}}, // 9
	{0x0B000003, kFxLoop, 0, {{60, 16, 16}}}, // 10
	{0x06000036, kFxRandom, 20, {{7, 15, 15}, {6, 8, 8}}}, // 11
	{0, kFxRandom, 30, {}}, // 12
	{0, kFxRandom, 40, {}}, // 13
	{0, kFxSpot, 0, {}}, // 14
	{0, kFxSpot, 0, {}}, // 15
	{0, kFxSpot, 0, {}}, // 16
	{0, kFxSpot, 0, {}}, // 17
	{0, kFxSpot, 0, {}}, // 18
	{0, kFxSpot, 0, {}}, // 19
	{0, kFxSpot, 0, {}}, // 20
	{0, kFxSpot, 0, {}}, // 21
	{0, kFxSpot, 0, {}}, // 22
	{0, kFxSpot, 0, {}}, // 23
	{0, kFxSpot, 0, {}}, // 24
	{0, kFxSpot, 0, {}}, // 25
	{0, kFxSpot, 0, {}}, // 26
	{0, kFxSpot, 0, {}}, // 27
	{0, kFxSpot, 0, {}}, // 28
	{0, kFxSpot, 0, {}}, // 29
	{0, kFxSpot, 0, {}}, // 30
	{0, kFxSpot, 0, {}}, // 31
	{0, kFxSpot, 0, {}}, // 32
	{0, kFxSpot, 0, {}}, // 33
	{0, kFxSpot, 0, {}}, // 34
	{0, kFxSpot, 0, {}}, // 35
	{0, kFxSpot, 0, {}}, // 36
	{0, kFxSpot, 0, {}}, // 37
	{0, kFxSpot, 0, {}}, // 38
	{0, kFxSpot, 0, {}}, // 39
	{0, kFxSpot, 0, {}}, // 40
	{0, kFxSpot, 0, {}}, // 41
	{0, kFxSpot, 0, {}}, // 42
	{0, kFxSpot, 0, {}}, // 43
	{0, kFxRandom, 193, {}}, // 44
	{0, kFxRandom, 201, {}}, // 45
	{0, kFxSpot, 0, {}}, // 46
	{0, kFxLoop, 0, {}}, // 47
	{0, kFxSpot, 0, {}}, // 48
	{0, kFxSpot, 0, {}}, // 49
	{0, kFxSpot, 0, {}}, // 50
	{0, kFxRandom, 120, {}}, // 51
	{0, kFxRandom, 127, {}}, // 52
	{0, kFxRandom, 119, {}}, // 53
	{0, kFxRandom, 500, {}}, // 54
	{0, kFxSpot, 0, {}}, // 55
	{0, kFxSpot, 0, {}}, // 56
	{0, kFxSpot, 0, {}}, // 57
	{0, kFxSpot, 0, {}}, // 58
	{0, kFxSpot, 0, {}}, // 59
	{0, kFxSpot, 0, {}}, // 60
	{0, kFxSpot, 0, {}}, // 61
	{0, kFxSpot, 0, {}}, // 62
	{0, kFxRandom, 500, {}}, // 63
	{0, kFxSpot, 0, {}}, // 64
	{0, kFxSpot, 0, {}}, // 65
	{0, kFxSpot, 0, {}}, // 66
	{0, kFxSpot, 0, {}}, // 67
	{0, kFxSpot, 0, {}}, // 68
	{0, kFxSpot, 0, {}}, // 69
	{0, kFxLoop, 0, {}}, // 70
	{0, kFxSpot, 0, {}}, // 71
	{0, kFxSpot, 0, {}}, // 72
	{0, kFxSpot, 0, {}}, // 73
	{0, kFxSpot, 0, {}}, // 74
	{0, kFxSpot, 0, {}}, // 75
	{0, kFxSpot, 0, {}}, // 76
	{0, kFxSpot, 0, {}}, // 77
	{0, kFxSpot, 0, {}}, // 78
	{0, kFxSpot, 0, {}}, // 79
	{0, kFxSpot, 0, {}}, // 80
	{0, kFxRandom, 80, {}}, // 81
	{0, kFxRandom, 60, {}}, // 82
	{0, kFxSpot, 0, {}}, // 83
	{0, kFxSpot, 0, {}}, // 84
	{0, kFxSpot, 0, {}}, // 85
	{0, kFxSpot, 0, {}}, // 86
	{0, kFxSpot, 0, {}}, // 87
	{0, kFxSpot, 0, {}}, // 88
	{0, kFxSpot, 0, {}}, // 89
	{0, kFxSpot, 0, {}}, // 90
	{0, kFxSpot, 0, {}}, // 91
	{0, kFxSpot, 0, {}}, // 92
	{0, kFxSpot, 0, {}}, // 93
	{0, kFxSpot, 0, {}}, // 94
	{0, kFxSpot, 0, {}}, // 95
	{0, kFxSpot, 0, {}}, // 96
	{0, kFxSpot, 0, {}}, // 97
	{0, kFxSpot, 0, {}}, // 98
	{0, kFxSpot, 0, {}}, // 99
	{0, kFxSpot, 0, {}}, // 100
	{0, kFxSpot, 0, {}}, // 101
	{0, kFxSpot, 0, {}}, // 102
	{0, kFxSpot, 0, {}}, // 103
	{0, kFxSpot, 0, {}}, // 104
	{0, kFxSpot, 0, {}}, // 105
	{0, kFxSpot, 0, {}}, // 106
	{0, kFxSpot, 0, {}}, // 107
	{0, kFxSpot, 0, {}}, // 108
	{0, kFxSpot, 0, {}}, // 109
	{0, kFxSpot, 0, {}}, // 110
	{0, kFxSpot, 0, {}}, // 111
	{0, kFxSpot, 0, {}}, // 112
	{0, kFxSpot, 0, {}}, // 113
	{0, kFxSpot, 0, {}}, // 114
	{0, kFxSpot, 0, {}}, // 115
	{0, kFxSpot, 0, {}}, // 116
	{0, kFxSpot, 0, {}}, // 117
	{0, kFxSpot, 0, {}}, // 118
	{0, kFxSpot, 0, {}}, // 119
	{0, kFxRandom, 720, {}}, // 120
	{0, kFxRandom, 720, {}}, // 121
	{0, kFxRandom, 720, {}}, // 122
	{0, kFxRandom, 600, {}}, // 123
	{0, kFxLoop, 0, {}}, // 124
	{0, kFxLoop, 0, {}}, // 125
	{0, kFxLoop, 0, {}}, // 126
	{0, kFxLoop, 0, {}}, // 127
	{0, kFxSpot, 0, {}}, // 128
	{0, kFxSpot, 0, {}}, // 129
	{0, kFxLoop, 0, {}}, // 130
	{0, kFxSpot, 0, {}}, // 131
	{0, kFxLoop, 0, {}}, // 132
	{0, kFxSpot, 0, {}}, // 133
	{0, kFxSpot, 0, {}}, // 134
	{0, kFxLoop, 0, {}}, // 135
	{0, kFxSpot, 0, {}}, // 136
	{0, kFxSpot, 0, {}}, // 137
	{0, kFxRandom, 720, {}}, // 138
	{0, kFxSpot, 0, {}}, // 139
	{0, kFxSpot, 0, {}}, // 140
	{0, kFxSpot, 0, {}}, // 141
	{0, kFxSpot, 0, {}}, // 142
	{0, kFxLoop, 0, {}}, // 143
	{0, kFxSpot, 0, {}}, // 144
	{0, kFxLoop, 0, {}}, // 145
	{0, kFxSpot, 0, {}}, // 146
	{0, kFxSpot, 0, {}}, // 147
	{0, kFxSpot, 0, {}}, // 148
	{0, kFxSpot, 0, {}}, // 149
	{0, kFxSpot, 0, {}}, // 150
	{0, kFxSpot, 0, {}}, // 151
	{0, kFxSpot, 0, {}}, // 152
	{0, kFxLoop, 0, {}}, // 153
	{0, kFxSpot, 0, {}}, // 154
	{0, kFxSpot, 0, {}}, // 155
	{0, kFxSpot, 0, {}}, // 156
	{0, kFxLoop, 0, {}}, // 157
	{0, kFxSpot, 0, {}}, // 158
	{0, kFxSpot, 0, {}}, // 159
	{0, kFxLoop, 0, {}}, // 160
	{0, kFxSpot, 0, {}}, // 161
	{0, kFxSpot, 0, {}}, // 162
	{0, kFxSpot, 0, {}}, // 163
	{0, kFxSpot, 0, {}}, // 164
	{0, kFxSpot, 0, {}}, // 165
	{0, kFxSpot, 0, {}}, // 166
	{0, kFxSpot, 0, {}}, // 167
	{0x0600003B, kFxSpot, 7, {{7, 8, 9}}}, // 168
	{0, kFxSpot, 0, {}}, // 169
	{0, kFxSpot, 0, {}}, // 170
	{0, kFxSpot, 0, {}}, // 171
	{0, kFxSpot, 0, {}}, // 172
	{0, kFxSpot, 0, {}}, // 173
	{0, kFxSpot, 0, {}}, // 174
	{0, kFxSpot, 0, {}}, // 175
	{0, kFxSpot, 0, {}}, // 176
	{0, kFxSpot, 0, {}}, // 177
	{0, kFxSpot, 0, {}}, // 178
	{0, kFxSpot, 0, {}}, // 179
	{0, kFxSpot, 0, {}}, // 180
	{0, kFxRandom, 720, {}}, // 181
	{0, kFxRandom, 697, {}}, // 182
	{0, kFxSpot, 0, {}}, // 183
	{0, kFxLoop, 0, {}}, // 184
	{0, kFxLoop, 0, {}}, // 185
	{0, kFxSpot, 0, {}}, // 186
	{0, kFxLoop, 0, {}}, // 187
	{0, kFxSpot, 0, {}}, // 188
	{0, kFxSpot, 0, {}}, // 189
	{0, kFxSpot, 0, {}}, // 190
	{0, kFxSpot, 0, {}}, // 191
	{0, kFxSpot, 0, {}}, // 192
	{0, kFxSpot, 0, {}}, // 193
	{0, kFxSpot, 0, {}}, // 194
	{0, kFxSpot, 0, {}}, // 195
	{0, kFxSpot, 0, {}}, // 196
	{0, kFxSpot, 0, {}}, // 197
	{0, kFxLoop, 0, {}}, // 198
	{0, kFxRandom, 720, {}}, // 199
	{0, kFxRandom, 720, {}}, // 200
	{0, kFxRandom, 1080, {}}, // 201
	{0, kFxLoop, 0, {}}, // 202
	{0, kFxSpot, 0, {}}, // 203
	{0, kFxLoop, 0, {}}, // 204
	{0, kFxSpot, 0, {}}, // 205
	{0, kFxSpot, 0, {}}, // 206
	{0, kFxLoop, 0, {}}, // 207
	{0, kFxSpot, 0, {}}, // 208
	{0, kFxSpot, 0, {}}, // 209
	{0, kFxSpot, 0, {}}, // 210
	{0, kFxLoop, 0, {}}, // 211
	{0, kFxSpot, 0, {}}, // 212
	{0, kFxSpot, 0, {}}, // 213
	{0, kFxLoop, 0, {}}, // 214
	{0, kFxSpot, 0, {}}, // 215
	{0, kFxSpot, 0, {}}, // 216
	{0, kFxSpot, 0, {}}, // 217
	{0, kFxLoop, 0, {}}, // 218
	{0, kFxRandom, 720, {}}, // 219
	{0, kFxLoop, 0, {}}, // 220
	{0, kFxSpot, 0, {}}, // 221
	{0, kFxSpot, 0, {}}, // 222
	{0, kFxSpot, 0, {}}, // 223
	{0, kFxSpot, 0, {}}, // 224
	{0, kFxLoop, 0, {}}, // 225
	{0, kFxSpot, 0, {}}, // 226
	{0, kFxSpot, 0, {}}, // 227
	{0, kFxSpot, 0, {}}, // 228
	{0, kFxSpot, 0, {}}, // 229
	{0, kFxSpot, 0, {}}, // 230
	{0, kFxSpot, 0, {}}, // 231
	{0, kFxSpot, 0, {}}, // 232
	{0, kFxSpot, 0, {}}, // 233
	{0, kFxSpot, 0, {}}, // 234
	{0, kFxSpot, 0, {}}, // 235
	{0, kFxSpot, 0, {}}, // 236
	{0, kFxSpot, 0, {}}, // 237
	{0, kFxLoop, 0, {}}, // 238
	{0, kFxSpot, 0, {}}, // 239
	{0, kFxSpot, 0, {}}, // 240
	{0, kFxSpot, 0, {}}, // 241
	{0, kFxRandom, 1080, {}}, // 242
	{0, kFxLoop, 0, {}}, // 243
	{0, kFxSpot, 0, {}}, // 244
	{0, kFxSpot, 0, {}}, // 245
	{0, kFxSpot, 0, {}}, // 246
	{0, kFxSpot, 0, {}}, // 247
	{0, kFxSpot, 0, {}}, // 248
	{0, kFxSpot, 0, {}}, // 249
	{0, kFxSpot, 0, {}}, // 250
	{0, kFxLoop, 0, {}}, // 251
	{0, kFxLoop, 0, {}}, // 252
	{0, kFxSpot, 0, {}}, // 253
	{0, kFxSpot, 0, {}}, // 254
	{0, kFxSpot, 0, {}}, // 255
	{0, kFxSpot, 0, {}}, // 256
	{0, kFxSpot, 0, {}}, // 257
	{0, kFxSpot, 0, {}}, // 258
	{0, kFxSpot, 0, {}}, // 259
	{0, kFxSpot, 0, {}}, // 260
	{0, kFxSpot, 0, {}}, // 261
	{0, kFxSpot, 0, {}}, // 262
	{0, kFxSpot, 0, {}}, // 263
	{0, kFxSpot, 0, {}}, // 264
	{0, kFxSpot, 0, {}}, // 265
	{0, kFxSpot, 0, {}}, // 266
	{0, kFxSpot, 0, {}}, // 267
	{0, kFxSpot, 0, {}}, // 268
	{0, kFxLoop, 0, {}}, // 269
	{0, kFxLoop, 0, {}}, // 270
	{0, kFxSpot, 0, {}}, // 271
	{0, kFxSpot, 0, {}}, // 272
	{0, kFxSpot, 0, {}}, // 273
	{0, kFxSpot, 0, {}}, // 274
	{0, kFxSpot, 0, {}}, // 275
	{0, kFxSpot, 0, {}}, // 276
	{0, kFxSpot, 0, {}}, // 277
	{0, kFxSpot, 0, {}}, // 278
	{0, kFxLoop, 0, {}}, // 279
	{0, kFxSpot, 0, {}}, // 280
	{0, kFxSpot, 0, {}}, // 281
	{0, kFxSpot, 0, {}}, // 282
	{0, kFxSpot, 0, {}}, // 283
	{0, kFxLoop, 0, {}}, // 284
	{0, kFxSpot, 0, {}}, // 285
	{0, kFxSpot, 0, {}}, // 286
	{0, kFxSpot, 0, {}}, // 287
	{0, kFxSpot, 0, {}}, // 288
	{0, kFxSpot, 0, {}}, // 289
	{0, kFxSpot, 0, {}}, // 290
	{0, kFxSpot, 0, {}}, // 291
	{0, kFxSpot, 0, {}}, // 292
	{0, kFxSpot, 0, {}}, // 293
	{0, kFxSpot, 0, {}}, // 294
	{0, kFxSpot, 0, {}}, // 295
	{0, kFxSpot, 0, {}}, // 296
	{0, kFxSpot, 0, {}}, // 297
	{0, kFxSpot, 0, {}}, // 298
	{0, kFxSpot, 0, {}}, // 299
	{0, kFxSpot, 0, {}}, // 300
	{0, kFxSpot, 0, {}}, // 301
	{0, kFxSpot, 0, {}}, // 302
	{0, kFxSpot, 0, {}}, // 303
	{0, kFxSpot, 0, {}}, // 304
	{0, kFxSpot, 0, {}}, // 305
	{0, kFxSpot, 0, {}}, // 306
	{0, kFxSpot, 0, {}}, // 307
	{0, kFxSpot, 0, {}}, // 308
	{0, kFxSpot, 0, {}}, // 309
	{0, kFxSpot, 0, {}}, // 310
	{0x0B00000A, kFxSpot, 0, {{59, 16, 16}}}, // 311
};

// The row index is the room number, so empty rooms need their {} to keep later rows in place.
// Short rows are filled up with 0, which is the empty effect in kFxTable; rooms 6 and 7 are the
// fullest with seven entries, so kTotalFxPerRoom can't go below 7. Apart from 32 in room 3, the
// effects listed are loops or random ones. A room triple in kFxTable doesn't imply an entry here:
// effect 10 has one for room 60, whose row holds only 184, and the spot effect 168 has one for
// room 7 but isn't listed there.
const uint16 Sound::kRoomFxTable[100][Sound::kTotalFxPerRoom] = {
	{}, // 0
	{2, 3, 4, 5}, // 1
	{2}, // 2
	{2, 3, 4, 5, 32}, // 3
	{2, 3, 4, 5}, // 4
	{2, 3, 4, 5}, // 5
	{9, 11, 12, 13, 44, 45, 47}, // 6
	{9, 11, 12, 13, 44, 45, 47}, // 7
	{2, 3, 4, 5}, // 8
	{54, 63}, // 9
	{51, 52, 53, 54, 63}, // 10
	{70}, // 11
	{51, 52, 70}, // 12
	{}, // 13
	{238}, // 14
	{82}, // 15
	{70, 81, 82}, // 16
	{82}, // 17
	{3, 4, 5, 70}, // 18
	{120, 121, 122, 243}, // 19
	{}, // 20
	{120, 121, 122, 243}, // 21
	{120, 121, 122}, // 22
	{120, 121, 122, 124}, // 23
	{120, 121, 122}, // 24
	{}, // 25
	{123, 243}, // 26
	{135}, // 27
	{202}, // 28
	{202}, // 29
	{}, // 30
	{187}, // 31
	{143, 145}, // 32
	{143}, // 33
	{143}, // 34
	{}, // 35
	{198}, // 36
	{225}, // 37
	{160}, // 38
	{}, // 39
	{198}, // 40
	{279}, // 41
	{}, // 42
	{279}, // 43
	{}, // 44
	{153}, // 45
	{70, 81}, // 46
	{153}, // 47
	{160}, // 48
	{}, // 49
	{153}, // 50
	{}, // 51
	{}, // 52
	{}, // 53
	{130, 138}, // 54
	{}, // 55
	{204}, // 56
	{181, 182, 184}, // 57
	{181, 182, 184}, // 58
	{}, // 59
	{184}, // 60
	{185}, // 61
	{}, // 62
	{207}, // 63
	{}, // 64
	{207}, // 65
	{207}, // 66
	{207}, // 67
	{}, // 68
	{}, // 69
	{}, // 70
	{199, 200, 201, 242}, // 71
	{199, 200, 201, 242}, // 72
	{}, // 73
	{284}, // 74
	{284}, // 75
	{284}, // 76
	{284}, // 77
	{284}, // 78
	{284}, // 79
	{}, // 80
	{}, // 81
	{}, // 82
	{}, // 83
	{}, // 84
	{}, // 85
	{}, // 86
	{}, // 87
	{}, // 88
	{}, // 89
	{}, // 90
	{}, // 91
	{}, // 92
	{}, // 93
	{}, // 94
	{}, // 95
	{}, // 96
	{}, // 97
	{}, // 98
	{}, // 99
};

} // End of namespace Sword1
