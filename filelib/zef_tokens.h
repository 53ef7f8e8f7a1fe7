/*
 * Maps the keyword spellings of the text geometry format to integer codes and back, in functions
 * that can also run at compile time. The named codes from 257 to 362 lie above every one-byte
 * value, so a punctuation character could stand for itself without a clash. The keyword table
 * repeats the numbers as plain literals, so a changed code has to be changed in both places. One
 * function searches the sorted table by text, the other walks it by code, and neither keeps any
 * state.
 */
#pragma once
// Token codes of the text geometry format and its keyword table. The
// grammar declares the same codes; the scanner returns them.
#include <algorithm>
#include <array>
#include <string_view>

namespace zef_token {
// Zero is also what zef_keyword_code gives for a name that is no keyword, so a caller must test
// that result before passing it on as a token, or an unknown name would read as the end of the
// input.
inline constexpr int end_of_input = 0;
inline constexpr int tINT = 257;
inline constexpr int tFLOAT = 258;
inline constexpr int tSTRING = 259;
// One of four codes from 257 up without a row in the keyword table; the others are 257, 258 and
// 259. zef_keyword_text gives an empty view for them.
inline constexpr int tQUOTED_STRING = 329;
// The file spells this word 2D_TEXTURE; a C++ name cannot begin with a digit.
inline constexpr int tTWOD_TEXTURE = 260;
inline constexpr int tADD = 261;
inline constexpr int tALPHA = 262;
inline constexpr int tAMBIENT = 263;
inline constexpr int tBACKFACE = 264;
inline constexpr int tBICUBIC = 265;
inline constexpr int tBILINEAR = 266;
inline constexpr int tBITMAP = 267;
inline constexpr int tBLEND = 268;
inline constexpr int tBLEND_CUT = 269;
inline constexpr int tB_MATERIAL = 270;
inline constexpr int tCLAMP = 271;
inline constexpr int tCOMMENT = 272;
inline constexpr int tCONNECTION_LIST = 273;
inline constexpr int tCUT = 274;
inline constexpr int tDATA = 275;
inline constexpr int tDATE = 276;
inline constexpr int tDECAL = 277;
inline constexpr int tDEFAULT = 278;
inline constexpr int tDETAIL = 279;
inline constexpr int tDICE_U = 280;
inline constexpr int tDICE_V = 281;
inline constexpr int tDIFFUSE = 282;
inline constexpr int tDISTANCE = 283;
inline constexpr int tDOTTED = 284;
inline constexpr int tDOUBLE = 285;
inline constexpr int tDRAWMODE = 286;
inline constexpr int tEMISSIVE = 287;
inline constexpr int tFACETED = 288;
inline constexpr int tFILETYPE = 289;
inline constexpr int tFONT = 290;
inline constexpr int tFILLED = 291;
inline constexpr int tFRONTFACE = 292;
inline constexpr int tF_MATERIAL = 293;
inline constexpr int tGEOMETRY = 294;
inline constexpr int tGLOBAL = 295;
inline constexpr int tHEADER = 296;
inline constexpr int tINCH = 297;
inline constexpr int tLINE = 298;
inline constexpr int tLOCAL = 299;
inline constexpr int tLOD = 300;
inline constexpr int tMAGNIFY = 301;
inline constexpr int tMAP = 302;
inline constexpr int tMATERIAL = 303;
inline constexpr int tMINIFY = 304;
inline constexpr int tMIP_MAP_BILINEAR = 305;
inline constexpr int tMIP_MAP_LINEAR = 306;
inline constexpr int tMIP_MAP_POINT_SAMPLED = 307;
inline constexpr int tMIP_MAP_QUADLINEAR = 308;
inline constexpr int tMIP_MAP_TRILINEAR = 309;
inline constexpr int tMM = 310;
inline constexpr int tMODULATE = 311;
inline constexpr int tNAME = 312;
inline constexpr int tNONE = 313;
inline constexpr int tNORMAL = 314;
inline constexpr int tNORMALS = 315;
inline constexpr int tOBJECT = 316;
inline constexpr int tOPACITY = 317;
inline constexpr int tORIENTATION = 318;
inline constexpr int tOVERLAY = 319;
inline constexpr int tPATCH = 320;
inline constexpr int tPLANE = 321;
inline constexpr int tPMESH = 322;
inline constexpr int tPOINT_SAMPLED = 323;
inline constexpr int tPOLYGON = 324;
inline constexpr int tPOLYGONAL_2D = 325;
inline constexpr int tPOLYGONAL_3D = 326;
inline constexpr int tPOLYSTRIP = 327;
inline constexpr int tQUICK = 328;
inline constexpr int tPRECISION = 330;
inline constexpr int tRAMP = 331;
inline constexpr int tREFERENCE = 332;
inline constexpr int tREPEAT = 333;
inline constexpr int tRGB = 334;
inline constexpr int tSCALE = 335;
inline constexpr int tSCOPE = 336;
inline constexpr int tSELECT = 337;
inline constexpr int tSHARPEN = 338;
inline constexpr int tSINGLE = 339;
inline constexpr int tSNAP = 340;
inline constexpr int tSPECIAL = 341;
inline constexpr int tSPECULAR = 342;
inline constexpr int tSPHERELIST = 343;
inline constexpr int tTEXT = 344;
// The table spells this one STRING, not TEXTSTRING: the name tSTRING already belongs to code 259,
// which is no keyword.
inline constexpr int tTEXTSTRING = 345;
inline constexpr int tTEXTURE = 346;
inline constexpr int tTHICKNESS = 347;
inline constexpr int tTIME = 348;
inline constexpr int tTRANSITION = 349;
inline constexpr int tTRILINEAR = 350;
inline constexpr int tTRISTRIP = 351;
inline constexpr int tTWOFACED = 352;
inline constexpr int tUNDERLAY = 353;
inline constexpr int tUNIT = 354;
inline constexpr int tVECTOR = 355;
inline constexpr int tVERSION = 356;
inline constexpr int tVERTEX = 357;
inline constexpr int tVERTEX_POOL = 358;
inline constexpr int tWIREFRAME = 359;
inline constexpr int tWRAP = 360;
inline constexpr int tWRAP_U = 361;
inline constexpr int tWRAP_V = 362;
}  // namespace zef_token

// The table's views point at string literals, which live as long as the program, so a row owns
// nothing and can be copied freely.
struct zef_keyword {
    std::string_view text;
    int code;
};

// Sorted by text, so that a name is looked up by binary search.
inline constexpr std::array<zef_keyword, 102> zef_keywords = {{
    {"2D_TEXTURE", 260},
    {"ADD", 261},
    {"ALPHA", 262},
    {"AMBIENT", 263},
    {"BACKFACE", 264},
    {"BICUBIC", 265},
    {"BILINEAR", 266},
    {"BITMAP", 267},
    {"BLEND", 268},
    {"BLEND_CUT", 269},
    {"B_MATERIAL", 270},
    {"CLAMP", 271},
    {"COMMENT", 272},
    {"CONNECTION_LIST", 273},
    {"CUT", 274},
    {"DATA", 275},
    {"DATE", 276},
    {"DECAL", 277},
    {"DEFAULT", 278},
    {"DETAIL", 279},
    {"DICE_U", 280},
    {"DICE_V", 281},
    {"DIFFUSE", 282},
    {"DISTANCE", 283},
    {"DOTTED", 284},
    {"DOUBLE", 285},
    {"DRAWMODE", 286},
    {"EMISSIVE", 287},
    {"FACETED", 288},
    {"FILETYPE", 289},
    {"FILLED", 291},
    {"FONT", 290},
    {"FRONTFACE", 292},
    {"F_MATERIAL", 293},
    {"GEOMETRY", 294},
    {"GLOBAL", 295},
    {"HEADER", 296},
    {"INCH", 297},
    {"LINE", 298},
    {"LOCAL", 299},
    {"LOD", 300},
    {"MAGNIFY", 301},
    {"MAP", 302},
    {"MATERIAL", 303},
    {"MINIFY", 304},
    {"MIP_MAP_BILINEAR", 305},
    {"MIP_MAP_LINEAR", 306},
    {"MIP_MAP_POINT_SAMPLED", 307},
    {"MIP_MAP_QUADLINEAR", 308},
    {"MIP_MAP_TRILINEAR", 309},
    {"MM", 310},
    {"MODULATE", 311},
    {"NAME", 312},
    {"NONE", 313},
    {"NORMAL", 314},
    {"NORMALS", 315},
    {"OBJECT", 316},
    {"OPACITY", 317},
    {"ORIENTATION", 318},
    {"OVERLAY", 319},
    {"PATCH", 320},
    {"PLANE", 321},
    {"PMESH", 322},
    {"POINT_SAMPLED", 323},
    {"POLYGON", 324},
    {"POLYGONAL_2D", 325},
    {"POLYGONAL_3D", 326},
    {"POLYSTRIP", 327},
    {"PRECISION", 330},
    {"QUICK", 328},
    {"RAMP", 331},
    {"REFERENCE", 332},
    {"REPEAT", 333},
    {"RGB", 334},
    {"SCALE", 335},
    {"SCOPE", 336},
    {"SELECT", 337},
    {"SHARPEN", 338},
    {"SINGLE", 339},
    {"SNAP", 340},
    {"SPECIAL", 341},
    {"SPECULAR", 342},
    {"SPHERELIST", 343},
    {"STRING", 345},
    {"TEXT", 344},
    {"TEXTURE", 346},
    {"THICKNESS", 347},
    {"TIME", 348},
    {"TRANSITION", 349},
    {"TRILINEAR", 350},
    {"TRISTRIP", 351},
    {"TWOFACED", 352},
    {"UNDERLAY", 353},
    {"UNIT", 354},
    {"VECTOR", 355},
    {"VERSION", 356},
    {"VERTEX", 357},
    {"VERTEX_POOL", 358},
    {"WIREFRAME", 359},
    {"WRAP", 360},
    {"WRAP_U", 361},
    {"WRAP_V", 362},
}};

// Binary search needs this order, so a misplaced row stops the build. The order goes by character
// value and not by code: FILLED (291) precedes FONT (290), and the underscore sorts after the
// capitals, so BLEND_CUT precedes B_MATERIAL. With fewer than 102 rows the array would end in an
// empty text and fail here too. Equal neighbours pass, so a repeated word is not caught.
static_assert(std::is_sorted(zef_keywords.begin(), zef_keywords.end(),
                             [](const zef_keyword& a, const zef_keyword& b) { return a.text < b.text; }));

// The keyword's code, or 0 when the text is not a keyword.
constexpr int zef_keyword_code(std::string_view text) {
    // Finds the first row whose text is not less than the one asked for, in about seven
    // comparisons. FOO lands on FRONTFACE, the row after FONT.
    auto at = std::lower_bound(zef_keywords.begin(), zef_keywords.end(), text,
                               [](const zef_keyword& k, std::string_view t) { return k.text < t; });
    // The end test comes first because a text that sorts behind WRAP_V, such as a lower-case word,
    // leaves no row to read. The comparison then rejects a near landing: FOO is not FRONTFACE, so
    // the result is 0.
    return at != zef_keywords.end() && at->text == text ? at->code : 0;
}

// The keyword's text, or empty for a code that is no keyword.
constexpr std::string_view zef_keyword_text(int code) {
    // A plain walk, since the rows are ordered by text and not by code. Each code has one row, so
    // the first match is the only one: 345 gives STRING.
    for (const zef_keyword& k : zef_keywords)
        if (k.code == code) return k.text;
    return {};
}
