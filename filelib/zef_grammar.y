/* Grammar of the text geometry format and the building of the file model.
   Generated into a pure parser; all state lives in zef_parse_state. The
   rule order matters: between two reductions the rule written first wins. */
%code requires {
#include <cstdint>
#include "filelib/zef_model.h"
struct zef_parse_state;
}

%code {
int zefByylex(ZEFBYYSTYPE* value, zef_parse_state* state);
void zefByyerror(zef_parse_state* state, const char* message);
#include <cstdlib>
#include <cstring>

#include "filelib/zef_accessors.h"
#include "filelib/zef_lists.h"
#include "filelib/zef_materials.h"
#include "filelib/zef_messages.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_open.h"
#include "filelib/zef_parse_state.h"
#include "filelib/zef_strings.h"
#include "filelib/zef_text_actions.h"
#include "filelib/zef_tokens.h"

// The whole stack from the start, so it never moves; its size bounds the
// lengths of the file's lists.
#define YYMAXDEPTH zef_parse_stack_size
#define YYINITDEPTH zef_parse_stack_size
}

%define api.pure full
%define api.prefix {zefByy}
%parse-param {zef_parse_state* state}
%lex-param {zef_parse_state* state}

%union {
    std::int32_t integer;
    float real;
    char* text;
    float vector[4];
    zefString* string;
}

%destructor { std::free($$); } <text>
%destructor { zefFreeString($$); } <string>

%token <integer> tINT 257
%token <real> tFLOAT 258
%token <text> tSTRING 259
%token tQUOTED_STRING 329
%token tTWOD_TEXTURE 260
%token tADD 261
%token tALPHA 262
%token tAMBIENT 263
%token tBACKFACE 264
%token tBICUBIC 265
%token tBILINEAR 266
%token tBITMAP 267
%token tBLEND 268
%token tBLEND_CUT 269
%token tB_MATERIAL 270
%token tCLAMP 271
%token tCOMMENT 272
%token tCONNECTION_LIST 273
%token tCUT 274
%token tDATA 275
%token tDATE 276
%token tDECAL 277
%token tDEFAULT 278
%token tDETAIL 279
%token tDICE_U 280
%token tDICE_V 281
%token tDIFFUSE 282
%token tDISTANCE 283
%token tDOTTED 284
%token tDOUBLE 285
%token tDRAWMODE 286
%token tEMISSIVE 287
%token tFACETED 288
%token tFILETYPE 289
%token tFONT 290
%token tFILLED 291
%token tFRONTFACE 292
%token tF_MATERIAL 293
%token tGEOMETRY 294
%token tGLOBAL 295
%token tHEADER 296
%token tINCH 297
%token tLINE 298
%token tLOCAL 299
%token tLOD 300
%token tMAGNIFY 301
%token tMAP 302
%token tMATERIAL 303
%token tMINIFY 304
%token tMIP_MAP_BILINEAR 305
%token tMIP_MAP_LINEAR 306
%token tMIP_MAP_POINT_SAMPLED 307
%token tMIP_MAP_QUADLINEAR 308
%token tMIP_MAP_TRILINEAR 309
%token tMM 310
%token tMODULATE 311
%token tNAME 312
%token tNONE 313
%token tNORMAL 314
%token tNORMALS 315
%token tOBJECT 316
%token tOPACITY 317
%token tORIENTATION 318
%token tOVERLAY 319
%token tPATCH 320
%token tPLANE 321
%token tPMESH 322
%token tPOINT_SAMPLED 323
%token tPOLYGON 324
%token tPOLYGONAL_2D 325
%token tPOLYGONAL_3D 326
%token tPOLYSTRIP 327
%token tQUICK 328
%token tPRECISION 330
%token tRAMP 331
%token tREFERENCE 332
%token tREPEAT 333
%token tRGB 334
%token tSCALE 335
%token tSCOPE 336
%token tSELECT 337
%token tSHARPEN 338
%token tSINGLE 339
%token tSNAP 340
%token tSPECIAL 341
%token tSPECULAR 342
%token tSPHERELIST 343
%token tTEXT 344
%token tTEXTSTRING 345
%token tTEXTURE 346
%token tTHICKNESS 347
%token tTIME 348
%token tTRANSITION 349
%token tTRILINEAR 350
%token tTRISTRIP 351
%token tTWOFACED 352
%token tUNDERLAY 353
%token tUNIT 354
%token tVECTOR 355
%token tVERSION 356
%token tVERTEX 357
%token tVERTEX_POOL 358
%token tWIREFRAME 359
%token tWRAP 360
%token tWRAP_U 361
%token tWRAP_V 362

%type <real> Fnumber
%type <text> String
%type <string> QuotedString
%type <vector> RGB RGBA
%type <integer> WrapType MaterialType

%%

TextFile
    : Items { state->recovery = yyerrstatus; }
    ;

Items
    : %empty
    | Item Items
    ;

Item
    : HeaderBlock
    | Object
    | TextureBlock
    | RampBlock
    | MaterialBlock
    | BogusBlock
    ;

/* Header; the keyword HEADER may be left out. */

HeaderBlock
    : tHEADER HeaderSpecifiers '{' HeaderCommandList '}'
    | HeaderSpecifiers '{' HeaderCommandList '}'
    ;

HeaderSpecifiers
    : %empty
    | '(' { state->file->header_seen = 1; } HeaderSpecifierList ')'
    ;

HeaderSpecifierList
    : %empty
    | HeaderSpecifier
    | HeaderSpecifier ';' HeaderSpecifierList
    ;

HeaderSpecifier
    : tVERSION '=' tINT ':' tINT { zefSetFileVersion(state->file, $3 & 0xFF, $5 & 0xFF); }
    | tDATE '=' tINT ':' tINT ':' tINT { zefSetFileDate(state->file, $3 & 0xFF, $5 & 0xFF, $7 & 0xFF); }
    | tTIME '=' tINT ':' tINT { zefSetFileTime(state->file, $3 & 0xFF, $5 & 0xFF); }
    | tUNIT '=' tINCH { state->file->unit = 0; }
    | tUNIT '=' tMM { state->file->unit = 1; }
    | tSCALE '=' Fnumber { state->file->scale = $3; }
    | tPRECISION '=' tSINGLE { state->file->precision = 0; }
    | tPRECISION '=' tDOUBLE { state->file->precision = 1; }
    | tFILETYPE '=' tGEOMETRY
    | tFILETYPE '=' tMATERIAL
    | tFILETYPE '=' tTEXTURE
    | BogusSpecifier
    ;

HeaderCommandList
    : %empty
    | HeaderCommand HeaderCommandList
    ;

HeaderCommand
    : tCOMMENT '{' QuotedString '}' { zefSetFileComment(state->file, $3); }
    ;

/* Textures */

TextureBlock
    : tTEXTURE { zef_begin_texture(*state); } TextureSpecifiers '{' TextureCommandList '}'
        { zef_end_texture(*state); }
    ;

TextureSpecifiers
    : %empty
    | '(' TextureSpecifierList ')'
    ;

TextureSpecifierList
    : %empty
    | TextureSpecifier
    | TextureSpecifier ';' TextureSpecifierList
    ;

TextureSpecifier
    : tNAME '=' String { zefSetTextureName(state->texture, $3); }
    | tSCOPE '=' tGLOBAL { state->texture->scope = 0; }
    | tSCOPE '=' tLOCAL { state->texture->scope = 1; }
    | BogusSpecifier
    ;

TextureCommandList
    : %empty
    | TextureCommand TextureCommandList
    ;

TextureCommand
    : tMAP '{' QuotedString '}' { zefSetTextureMap(state->texture, zef_take_text($3)); }
    | tMINIFY '{' MinifyType '}'
    | tMAGNIFY '{' MagnifyType '}'
    | tALPHA '{' AlphaType '}'
    | tWRAP '{' WrapType '}' { zefSetTextureWrap(state->texture, $3); }
    | tWRAP_U '{' WrapType '}' { zefSetTextureWrapU(state->texture, $3); }
    | tWRAP_V '{' WrapType '}' { zefSetTextureWrapV(state->texture, $3); }
    | tDETAIL '{' tADD QuotedString '}' { zefSetTextureDetail(state->texture, 1, zef_take_text($4)); }
    | tDETAIL '{' tMODULATE QuotedString '}' { zefSetTextureDetail(state->texture, 2, zef_take_text($4)); }
    | BogusCommand
    ;

MinifyType
    : tPOINT_SAMPLED { state->texture->minify = 1; }
    | tBILINEAR { state->texture->minify = 2; }
    | tTRILINEAR { state->texture->minify = 3; }
    | tMIP_MAP_POINT_SAMPLED { state->texture->minify = 8; }
    | tMIP_MAP_LINEAR { state->texture->minify = 4; }
    | tMIP_MAP_BILINEAR { state->texture->minify = 5; }
    | tMIP_MAP_TRILINEAR { state->texture->minify = 6; }
    | tMIP_MAP_QUADLINEAR { state->texture->minify = 7; }
    | BogusCommand
    ;

MagnifyType
    : tPOINT_SAMPLED { state->texture->magnify = 1; }
    | tBILINEAR { state->texture->magnify = 2; }
    | tTRILINEAR { state->texture->magnify = 3; }
    | tBICUBIC { state->texture->magnify = 4; }
    | tSHARPEN { state->texture->magnify = 5; }
    | BogusCommand
    ;

AlphaType
    : tBLEND { state->texture->alpha = 0; }
    | tCUT { state->texture->alpha = 1; }
    | tBLEND_CUT { state->texture->alpha = 2; }
    | BogusCommand
    ;

WrapType
    : tREPEAT { $$ = 0; }
    | tCLAMP { $$ = 1; }
    | tSELECT { $$ = 2; }
    | BogusCommand { $$ = 0; }
    ;

/* Materials */

MaterialBlock
    : tMATERIAL { zef_begin_material(*state); } MaterialSpecifiers '{' MaterialCommandList '}'
        { zef_end_material(*state); }
    ;

MaterialSpecifiers
    : %empty
    | '(' MaterialSpecifierList ')'
    ;

MaterialSpecifierList
    : %empty
    | MaterialSpecifier
    | MaterialSpecifier ';' MaterialSpecifierList
    ;

MaterialSpecifier
    : tNAME '=' String { zefSetMaterialName(state->material, $3); }
    | tSCOPE '=' tGLOBAL { state->material->scope = 0; }
    | tSCOPE '=' tLOCAL { state->material->scope = 1; }
    | BogusSpecifier
    ;

MaterialCommandList
    : %empty
    | MaterialCommand MaterialCommandList
    ;

MaterialCommand
    : tTEXTURE '{' TextureType '}'
    | tAMBIENT RGB { zef_copy3(state->material->ambient, $2); }
    | tDIFFUSE RGB { zef_copy3(state->material->diffuse, $2); }
    | tEMISSIVE RGB { zef_copy3(state->material->emissive, $2); }
    | tOPACITY RGB { zef_copy3(state->material->opacity, $2); }
    | tSPECULAR RGBA { zefSetMaterialSpecular(state->material, $2); }
    | tRAMP '{' String '}' { zefSetMaterialRamp(state->material, $3); }
    | BogusCommand
    ;

TextureType
    : tDEFAULT { zefSetMaterialTexture(state->material, 1, nullptr); }
    | tNONE { zefSetMaterialTexture(state->material, 0, nullptr); }
    | String { zefSetMaterialTexture(state->material, 2, $1); }
    | BogusCommand
    ;

/* Ramps */

RampBlock
    : tRAMP { zef_begin_ramp(*state); } RampSpecifiers '{' RampCommandList '}' { zef_end_ramp(*state); }
    ;

RampSpecifiers
    : %empty
    | '(' RampSpecifierList ')'
    ;

RampSpecifierList
    : %empty
    | RampSpecifier
    | RampSpecifier ';' RampSpecifierList
    ;

RampSpecifier
    : tNAME '=' String { zefSetRampName(state->ramp, $3); }
    | tSCOPE '=' tGLOBAL { state->ramp->scope = 0; }
    | tSCOPE '=' tLOCAL { state->ramp->scope = 1; }
    | BogusSpecifier
    ;

RampCommandList
    : %empty
    | RampCommand RampCommandList
    ;

RampCommand
    : tDATA '{' Fnumber Fnumber Fnumber Fnumber Fnumber Fnumber '}'
        { zefSetRampData(state->ramp, $3, $4, $5, $6, $7, $8); }
    | BogusCommand
    ;

/* Objects and surface variables */

Object
    : tOBJECT { zef_begin_object(*state); } ObjectSpecifiers '{' ObjectCommandList '}'
        { zef_end_object(*state); }
    ;

ObjectSpecifiers
    : %empty
    | '(' ObjectSpecifierList ')'
    ;

ObjectSpecifierList
    : %empty
    | ObjectSpecifier
    | ObjectSpecifier ';' ObjectSpecifierList
    ;

ObjectSpecifier
    : SurfaceVariable
    | BogusSpecifier
    ;

SurfaceVariable
    : tNAME '=' String { zefSetSurfaceName(state->surface, $3); }
    | tF_MATERIAL '=' MaterialType { zef_set_front_material(*state, $3); }
    | tB_MATERIAL '=' MaterialType { zef_set_back_material(*state, $3); }
    | tPLANE '=' PlaneType
    | tFACETED '=' FacetType
    | tDRAWMODE '=' DrawModeType
    | tVERTEX '=' VertexTypeList
    | tDECAL '=' tINT { zefSetSurfaceDecal(state->surface, $3); }
    | tSPECIAL '=' QuotedString { zefSetSurfaceSpecial(state->surface, $3); }
    | BogusCommand
    ;

MaterialType
    : tNONE { $$ = 0; }
    | tDEFAULT { $$ = 2; }
    | String { zef_remember_material(*state, $1); $$ = 1; }
    | tF_MATERIAL { $$ = 3; }
    | BogusCommand { $$ = 0; }
    ;

PlaneType
    : tNORMAL { zefSetSurfacePlane(state->surface, 0); }
    | tUNDERLAY { zefSetSurfacePlane(state->surface, 1); }
    | tOVERLAY { zefSetSurfacePlane(state->surface, 2); }
    | BogusCommand
    ;

FacetType
    : tFRONTFACE { zefSetSurfaceFacet(state->surface, 2); }
    | tBACKFACE { zefSetSurfaceFacet(state->surface, 1); }
    | tTWOFACED { zefSetSurfaceFacet(state->surface, 3); }
    | tNONE { zefSetSurfaceFacet(state->surface, 0); }
    | BogusCommand
    ;

DrawModeType
    : tFILLED { zefSetSurfaceDrawMode(state->surface, 0, 0); }
    | tWIREFRAME tINT { zefSetSurfaceDrawMode(state->surface, 1, $2); }
    | tWIREFRAME { zefSetSurfaceDrawMode(state->surface, 1, 1); }
    | tDOTTED tINT { zefSetSurfaceDrawMode(state->surface, 2, $2); }
    | tDOTTED { zefSetSurfaceDrawMode(state->surface, 2, 1); }
    | BogusCommand
    ;

VertexTypeList
    : %empty
    | VertexType VertexTypeList
    ;

VertexType
    : tNONE
    | tNORMALS { zef_vertex_type(*state, zef_vertex_normals, 3); }
    | tRGB { zef_vertex_type(*state, zef_vertex_rgb, 4); }
    | tTWOD_TEXTURE { zef_vertex_type(*state, zef_vertex_texture2d, 2); }
    ;

/* LODs and patches */

ObjectCommandList
    : %empty
    | ObjectCommand ObjectCommandList
    ;

ObjectCommand
    : { zef_begin_implicit_lod(*state); } PatchStatements { zef_end_lod(*state); }
    | LodStatements
    ;

LodStatements
    : LodDefinition
    | LodDefinition LodStatements
    ;

LodDefinition
    : tLOD { zef_begin_lod(*state); } LodSpecifiers '{' LodCommandList '}' { zef_end_lod(*state); }
    ;

LodSpecifiers
    : %empty
    | '(' LodSpecifierList ')'
    ;

LodSpecifierList
    : %empty
    | LodSpecifier
    | LodSpecifier ';' LodSpecifierList
    ;

LodSpecifier
    : tDISTANCE '=' Fnumber Fnumber { zefSetLODDistance(state->lod, $3, $4); }
    | tTRANSITION '=' tBLEND { state->lod->transition = 1; }
    | tTRANSITION '=' tSNAP { state->lod->transition = 0; }
    | tREFERENCE '=' Fnumber Fnumber Fnumber { zef_set_lod_reference(*state, $3, $4, $5); }
    | BogusSpecifier
    ;

LodCommandList
    : %empty
    | LodCommand LodCommandList
    ;

LodCommand
    : PatchStatements
    ;

PatchStatements
    : PatchDefinition
    | PatchDefinition PatchStatements
    ;

PatchDefinition
    : tPATCH { zef_begin_patch(*state); } PatchSpecifiers '{' PatchCommandList '}' { zef_end_patch(*state); }
    | BogusCommand
    ;

PatchSpecifiers
    : %empty
    | '(' PatchSpecifierList ')'
    ;

PatchSpecifierList
    : %empty
    | SurfaceVariable
    | SurfaceVariable ';' PatchSpecifierList
    | BogusSpecifier
    ;

/* Geometry */

PatchCommandList
    : %empty
    | PatchCommand PatchCommandList
    ;

PatchCommand
    : tPOLYGON PolygonSpecifiers { zef_begin_geometry(*state, zefCreatePolygon()); } '{' VertexList '}'
        { zef_end_geometry(*state); }
    | tTRISTRIP TristripSpecifiers { zef_begin_geometry(*state, zefCreateTristrip()); } '{' VertexList '}'
        { zef_end_geometry(*state); }
    | tPOLYSTRIP PolystripSpecifiers { zef_begin_geometry(*state, zefCreatePolystrip()); } '{' VertexList '}'
        { zef_end_geometry(*state); }
    | tPMESH PmeshSpecifiers { zef_begin_geometry(*state, zefCreatePmesh()); } '{' PmeshDepth PmeshCommandList '}'
        { zef_end_geometry(*state); }
    | tSPHERELIST { zef_begin_geometry(*state, zefCreateSphereList()); } SphereListSpecifiers
        '{' SphereListCommandList '}' { zef_end_geometry(*state); }
    | tLINE { zef_begin_geometry(*state, zefCreateLine()); } LineSpecifiers '{' LineCommandList '}'
        { zef_end_geometry(*state); }
    | tTEXT { zef_begin_geometry(*state, zefCreateText()); } TextSpecifiers '{' TextCommandList '}'
        { zef_end_geometry(*state); }
    | BogusBlock
    | BogusCommand
    ;

PolygonSpecifiers
    : %empty
    | '(' ')'
    | BogusSpecifierList
    ;

TristripSpecifiers
    : %empty
    | '(' ')'
    | BogusSpecifierList
    ;

PolystripSpecifiers
    : %empty
    | '(' ')'
    | BogusSpecifierList
    ;

PmeshSpecifiers
    : %empty
    | '(' ')'
    | BogusSpecifierList
    ;

SphereListSpecifiers
    : %empty
    | '(' SphereListSpecifierList ')'
    ;

SphereListSpecifierList
    : %empty
    | SphereListVariable
    | SphereListVariable ';' SphereListSpecifierList
    | BogusSpecifier
    ;

SphereListVariable
    : tDICE_U '=' tINT { zef_sphere_data(*state)->dice_u = static_cast<std::int16_t>(zefCheckSphereDice($3)); }
    | tDICE_V '=' tINT { zef_sphere_data(*state)->dice_v = static_cast<std::int16_t>(zefCheckSphereDice($3)); }
    | BogusCommand
    ;

LineSpecifiers
    : %empty
    | '(' LineSpecifierList ')'
    ;

LineSpecifierList
    : %empty
    | LineVariable
    | LineVariable ';' LineSpecifierList
    | BogusSpecifier
    ;

LineVariable
    : tTHICKNESS '=' tINT { zef_line_data(*state)->thickness = static_cast<std::uint8_t>($3 & 0xFF); }
    | BogusCommand
    ;

TextSpecifiers
    : %empty
    | '(' TextSpecifierList ')'
    ;

TextSpecifierList
    : %empty
    | TextVariable
    | TextVariable ';' TextSpecifierList
    | BogusSpecifier
    ;

TextVariable
    : tFONT '=' FontType
    | tSCALE '=' Fnumber Fnumber Fnumber { zef_set3(zef_text_data(*state)->scale, $3, $4, $5); }
    | tORIENTATION '=' Fnumber Fnumber Fnumber { zef_set3(zef_text_data(*state)->orientation, $3, $4, $5); }
    | BogusCommand
    ;

FontType
    : tQUICK { zef_text_data(*state)->font = 0; }
    | tBITMAP { zef_text_data(*state)->font = 1; }
    | tVECTOR { zef_text_data(*state)->font = 2; }
    | tPOLYGONAL_2D { zef_text_data(*state)->font = 3; }
    | tPOLYGONAL_3D { zef_text_data(*state)->font = 4; }
    | tTEXTURE { zef_text_data(*state)->font = 5; }
    | BogusCommand
    ;

/* Vertices and nodes */

VertexList
    : %empty
    | Vertex { zef_add_built_vertex(*state); } VertexList
    ;

Vertex
    : '{' Fnumber Fnumber Fnumber '}'
        { float n[] = {$2, $3, $4}; if (!zefBuildTextVertex(*state, 3, n)) ++yyerrstatus; }
    | '{' Fnumber Fnumber Fnumber Fnumber Fnumber '}'
        { float n[] = {$2, $3, $4, $5, $6}; if (!zefBuildTextVertex(*state, 5, n)) ++yyerrstatus; }
    | '{' Fnumber Fnumber Fnumber Fnumber Fnumber Fnumber '}'
        { float n[] = {$2, $3, $4, $5, $6, $7}; if (!zefBuildTextVertex(*state, 6, n)) ++yyerrstatus; }
    | '{' Fnumber Fnumber Fnumber Fnumber Fnumber Fnumber Fnumber '}'
        { float n[] = {$2, $3, $4, $5, $6, $7, $8}; if (!zefBuildTextVertex(*state, 7, n)) ++yyerrstatus; }
    | '{' Fnumber Fnumber Fnumber Fnumber Fnumber Fnumber Fnumber Fnumber '}'
        { float n[] = {$2, $3, $4, $5, $6, $7, $8, $9}; if (!zefBuildTextVertex(*state, 8, n)) ++yyerrstatus; }
    | '{' Fnumber Fnumber Fnumber Fnumber Fnumber Fnumber Fnumber Fnumber Fnumber '}'
        { float n[] = {$2, $3, $4, $5, $6, $7, $8, $9, $10}; if (!zefBuildTextVertex(*state, 9, n)) ++yyerrstatus; }
    | BogusBraced
    ;

/* A pmesh body holds one stack entry more than the other geometry bodies;
   the format's pmesh limits (490 pool vertices, 979 connections in the first
   object of a file) count it. */
PmeshDepth
    : %empty
    ;

PmeshCommandList
    : PmeshCommand
    | PmeshCommand PmeshCommandList
    ;

PmeshCommand
    : tVERTEX_POOL '{' VertexList '}'
    | tCONNECTION_LIST '{' IndexList '}'
    | %empty
    | BogusCommand
    ;

IndexList
    : Index
    | Index IndexList
    ;

Index
    : '{' tINT tINT tINT '}' { zef_add_connection(*state, $2, $3, $4); }
    | BogusBraced
    ;

SphereListCommandList
    : SphereListCommand
    | SphereListCommand SphereListCommandList
    ;

SphereListCommand
    : %empty
    | '{' Fnumber Fnumber Fnumber Fnumber '}' { zef_add_sphere(*state, $2, $3, $4, $5); }
    | BogusBraced
    ;

LineCommandList
    : LineCommand
    | LineCommand LineCommandList
    ;

LineCommand
    : %empty
    | '{' Fnumber Fnumber Fnumber '}' { zef_add_line_node(*state, $2, $3, $4); }
    | BogusBraced
    ;

TextCommandList
    : TextCommand
    | TextCommand TextCommandList
    ;

TextCommand
    : %empty
    | tTEXTSTRING '{' Fnumber Fnumber Fnumber QuotedString '}' { zef_add_text_node(*state, $3, $4, $5, $6); }
    | BogusCommand
    ;

/* Values */

RGB
    : '{' Fnumber Comma Fnumber Comma Fnumber '}' { $$[0] = $2; $$[1] = $4; $$[2] = $6; $$[3] = 0; }
    ;

RGBA
    : '{' Fnumber Comma Fnumber Comma Fnumber Comma Fnumber '}'
        { $$[0] = $2; $$[1] = $4; $$[2] = $6; $$[3] = $8; }
    ;

Comma
    : ','
    | %empty
    ;

Fnumber
    : tFLOAT { $$ = $1; }
    | tINT { $$ = static_cast<float>($1); }
    ;

String
    : tSTRING { $$ = $1; }
    ;

QuotedString
    : tQUOTED_STRING QuotedString { $$ = $2; }
    | tQUOTED_STRING { $$ = state->lexer.take_pending(); }
    ;

/* Tolerance of unexpected input */

BogusBlock
    : String BogusSpecifierList '{' { zef_bogus_block(*state, $1); }
    | ValidToken BogusSpecifierList '{' { zef_bogus_token_block(*state); }
    ;

BogusSpecifierList
    : %empty
    | '(' { zef_bogus_specifier_list(*state); }
    ;

BogusSpecifier
    : BogusCommand ';'
    | ';'
    | %empty
    ;

BogusCommand
    : String MaybeEquals '{' { zef_bogus_command_block(*state, $1); }
    | String MaybeEquals MaybeValue { zef_bogus_command(*state, $1); }
    | ValidToken MaybeEquals '{' { zef_bogus_token_command(*state, true); }
    | ValidToken MaybeEquals Value { zef_bogus_token_command(*state, false); }
    ;

Value
    : String { std::free($1); }
    | Fnumber
    | QuotedString { zefFreeString($1); }
    ;

MaybeValue
    : Value
    | %empty
    ;

BogusBraced
    : '{' { zef_bogus_braced(*state); }
    ;

MaybeEquals
    : '='
    | %empty
    ;

ValidToken
    : AToken { zef_keep_token(*state, yychar != ZEFBYYEMPTY); }
    ;

AToken
    : tTWOD_TEXTURE
    | tADD
    | tALPHA
    | tAMBIENT
    | tBACKFACE
    | tBICUBIC
    | tBILINEAR
    | tBITMAP
    | tBLEND
    | tBLEND_CUT
    | tB_MATERIAL
    | tCLAMP
    | tCOMMENT
    | tCONNECTION_LIST
    | tCUT
    | tDATA
    | tDATE
    | tDECAL
    | tDEFAULT
    | tDETAIL
    | tDICE_U
    | tDICE_V
    | tDIFFUSE
    | tDISTANCE
    | tDOTTED
    | tDOUBLE
    | tDRAWMODE
    | tEMISSIVE
    | tFACETED
    | tFILETYPE
    | tFONT
    | tFILLED
    | tFRONTFACE
    | tF_MATERIAL
    | tGEOMETRY
    | tGLOBAL
    | tHEADER
    | tINCH
    | tLOCAL
    | tLOD
    | tMAGNIFY
    | tMAP
    | tMATERIAL
    | tMINIFY
    | tMIP_MAP_BILINEAR
    | tMIP_MAP_LINEAR
    | tMIP_MAP_POINT_SAMPLED
    | tMIP_MAP_QUADLINEAR
    | tMIP_MAP_TRILINEAR
    | tMM
    | tMODULATE
    | tNAME
    | tNONE
    | tNORMAL
    | tNORMALS
    | tOBJECT
    | tOPACITY
    | tORIENTATION
    | tOVERLAY
    | tPATCH
    | tPLANE
    | tPMESH
    | tPOINT_SAMPLED
    | tPOLYGON
    | tPOLYGONAL_2D
    | tPOLYGONAL_3D
    | tPOLYSTRIP
    | tQUICK
    | tPRECISION
    | tRAMP
    | tREFERENCE
    | tREPEAT
    | tRGB
    | tSCALE
    | tSCOPE
    | tSELECT
    | tSHARPEN
    | tSINGLE
    | tSNAP
    | tSPECIAL
    | tSPECULAR
    | tSPHERELIST
    | tTEXT
    | tTEXTSTRING
    | tTEXTURE
    | tTHICKNESS
    | tTIME
    | tTRANSITION
    | tTRILINEAR
    | tTRISTRIP
    | tTWOFACED
    | tUNDERLAY
    | tUNIT
    | tVECTOR
    | tVERSION
    | tVERTEX
    | tVERTEX_POOL
    | tWIREFRAME
    | tWRAP
    | tWRAP_U
    | tWRAP_V
    ;

%%

int zefByylex(ZEFBYYSTYPE* value, zef_parse_state* state) {
    zef_token_value token;
    int code = state->lexer.next(token);
    if (code == zef_token::tINT) value->integer = token.integer;
    if (code == zef_token::tFLOAT) value->real = token.real;
    if (code == zef_token::tSTRING) value->text = token.text;
    return code;
}

void zefByyerror(zef_parse_state* state, const char* message) {
    // The parser's own word for a full stack is replaced by the format's.
    if (std::strcmp(message, "memory exhausted") == 0) message = "yacc stack overflow";
    zef_say("%s at line %d of file %s\nThe text that follows is: %s\n", message, state->lexer.line(),
            state->file_name.c_str(), state->lexer.text().c_str());
}
