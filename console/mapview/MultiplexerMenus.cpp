/*
 * Builds the menu tree for the multiplexer keys: one top menu with a submenu for each model. Key
 * makes a single entry from a label and a command id, the constants hold one entry for each label,
 * and Model wraps a chosen list of them with the entries common to all models. Models share the
 * command ids, so an id tells which key was chosen but not from which model's submenu.
 */
#include "console/mapview/MultiplexerMenus.h"

namespace {

// The multiplexer keys by command id (CLocatorView_Commands.cpp sends them); some models
// label a key by the second function it has there.
MenuItemTemplate Key(const char* text, UINT id) {
    // Only the label and id are set; the other members keep their defaults, which leaves an entry
    // without a submenu.
    return {.text = text, .id = id};
}

// These are built by function calls at program start, so MultiplexerMenu must not be called from
// the initialiser of a static object in another source file, where they may not exist yet. The ids
// 32865 and 32877 are not among them because Model adds those entries itself.
const MenuItemTemplate kLive = Key("LIVE", 32866);
const MenuItemTemplate kUp = Key("Up", 32867);
// The same id as kUp, so both labels send one command. A menu takes one or the other; with both it
// would offer the same key twice.
const MenuItemTemplate kPipUp = Key("PIP/Up", 32867);
const MenuItemTemplate kZoom = Key("Zoom", 32868);
const MenuItemTemplate kTapeVcr = Key("TAPE/VCR", 32869);
const MenuItemTemplate kTape = Key("TAPE", 32869);
const MenuItemTemplate kDown = Key("Down", 32870);
const MenuItemTemplate kQuadDown = Key("2x2/Down", 32870);
const MenuItemTemplate kLeft = Key("Left", 32871);
const MenuItemTemplate kNineLeft = Key("3x3/Left", 32871);
const MenuItemTemplate kRight = Key("Right", 32872);
const MenuItemTemplate kSixteenRight = Key("4x4/Right", 32872);
const MenuItemTemplate kSequenceRun = Key("Sequence/Run", 32873);
const MenuItemTemplate kSequence = Key("Sequence", 32873);
const MenuItemTemplate kPause = Key("Pause", 32874);
// Shares 32874 with kPause although the labels have nothing in common: whoever handles the command
// cannot tell the two apart by id.
const MenuItemTemplate kFull = Key("Full", 32874);
const MenuItemTemplate kReset = Key("Reset", 32875);
const MenuItemTemplate kFunctionEnter = Key("Function/Enter", 32876);
const MenuItemTemplate kFunction = Key("Function", 32876);
const MenuItemTemplate kAdvanceView = Key("Advance View", 32878);
const MenuItemTemplate kNext = Key("Next", 32878);
const MenuItemTemplate kPage = Key("Page", 32879);
// From here the ids run from 33063 to 33082. The menus that use the double labels such as
// "2x2/Down" take none of these keys.
const MenuItemTemplate kPip = Key("PIP", 33063);
// Menus with a single 2x2 key use this one, so they show the letter A even though they have no B.
const MenuItemTemplate kQuadA = Key("2x2A", 33064);
const MenuItemTemplate kQuadB = Key("2x2B", 33065);
const MenuItemTemplate kQuadC = Key("2x2C", 33066);
const MenuItemTemplate kQuadD = Key("2x2D", 33067);
const MenuItemTemplate kNineA = Key("3x3A", 33068);
const MenuItemTemplate kNineB = Key("3x3B", 33069);
const MenuItemTemplate kSixteen = Key("4x4", 33070);
const MenuItemTemplate kNineTwo = Key("9x2", 33071);
const MenuItemTemplate kPipTopLeft = Key("PTL", 33072);
const MenuItemTemplate kPipTopRight = Key("PTR", 33073);
const MenuItemTemplate kPipBottomLeft = Key("PBL", 33074);
const MenuItemTemplate kPipBottomRight = Key("PBR", 33075);
const MenuItemTemplate kFourTopLeft = Key("4PTL", 33076);
const MenuItemTemplate kFourTopRight = Key("4PTR", 33077);
const MenuItemTemplate kFourBottomLeft = Key("4PBL", 33078);
const MenuItemTemplate kFourBottomRight = Key("4PBR", 33079);
const MenuItemTemplate kEightTwo = Key("8+2", 33080);
const MenuItemTemplate kTwelveOne = Key("12+1", 33081);
const MenuItemTemplate kFourThree = Key("4+3", 33082);

// Every model's menu starts with the camera call and ends with the choice of the monitor
// letter; between them the keys the model has.
MenuItemTemplate Model(const char* name, std::vector<MenuItemTemplate> keys) {
    MenuItemTemplate model{.text = name};
    model.items.push_back(Key("Site Select", 32865));
    model.items.insert(model.items.end(), keys.begin(), keys.end());
    // The flag is what makes this a dividing line; it has no label and no command.
    model.items.push_back({.text = "", .id = 0, .items = {}, .flags = MF_SEPARATOR});
    model.items.push_back(Key("Monitor", 32877));
    return model;
}

} // namespace

// Each call builds a new tree from copies of the constants, so a caller may change its result
// freely. Within one model no id appears twice. The "Generic" menu holds each key id exactly once,
// under one label where there are two (32874 as "Pause", 32878 as "Advance View"), so a key with a
// new id must be added there as well to keep it complete.
MenuItemTemplate MultiplexerMenu() {
    return {
        .text = "Mult",
        .items = {
            Model("Trelmin", {kLive, kUp, kDown, kLeft, kRight, kZoom, kTapeVcr, kSequenceRun,
                              kPause, kReset, kFunctionEnter}),
            Model("AD/Robot", {kLive, kPipUp, kQuadDown, kNineLeft, kSixteenRight, kZoom, kTape,
                               kSequence, kFull, kFunction, kAdvanceView, kPage}),
            Model("Burle", {kLive, kZoom, kTape, kSequence, kPip, kQuadA, kQuadB, kQuadC, kQuadD,
                            kNineA, kSixteen, kNext}),
            Model("Ded. Micros II", {kLive, kZoom, kTape, kSequence, kPipUp, kQuadDown, kNineLeft,
                                     kSixteenRight, kFunction, kPage}),
            Model("Digispec", {kLive, kZoom, kTapeVcr, kSequenceRun, kPip, kQuadA, kNineA, kSixteen,
                               kUp, kDown, kLeft, kRight, kReset}),
            Model("Gyyr", {kLive, kZoom, kTapeVcr, kSequence, kFull, kPip, kQuadA, kNineA, kSixteen,
                           kAdvanceView}),
            Model("Superscope Quad", {kLive, kQuadA, kZoom, kSequence, kTape, kNext}),
            Model("VRC", {kLive, kZoom, kTapeVcr, kSequenceRun, kPip, kQuadA, kNineA, kNineB,
                          kSixteen, kPage}),
            Model("Ded. Micros Pro", {kLive, kZoom, kTape, kSequence, kPip, kQuadA, kQuadB, kQuadC,
                                      kQuadD, kNineA, kNineB, kSixteen, kNineTwo, kEightTwo,
                                      kTwelveOne, kFourThree, kFunctionEnter, kPage}),
            Model("Vicon", {kLive, kZoom, kTapeVcr, kSequenceRun, kPip, kPipTopLeft, kPipTopRight,
                            kPipBottomLeft, kPipBottomRight, kQuadA, kNineA, kSixteen, kPause}),
            Model("Sanyo", {kLive, kZoom, kTape, kSequence, kQuadA, kNineA, kSixteen, kUp, kDown,
                            kLeft, kRight, kFunctionEnter}),
            Model("DRAX", {kLive, kZoom, kTapeVcr, kSequence, kPip, kFourTopLeft, kFourTopRight,
                           kFourBottomLeft, kFourBottomRight, kQuadA, kSixteen, kReset}),
            Model("ATV", {kLive, kZoom, kTape, kSequence, kPip, kQuadA, kNineA, kSixteen, kPage}),
            Model("Generic", {kLive,           kUp,
                              kDown,           kLeft,
                              kRight,          kZoom,
                              kTapeVcr,        kSequenceRun,
                              kPause,          kReset,
                              kFunctionEnter,  kAdvanceView,
                              kPage,           kPip,
                              kQuadA,          kQuadB,
                              kQuadC,          kQuadD,
                              kNineA,          kNineB,
                              kSixteen,        kNineTwo,
                              kPipTopLeft,     kPipTopRight,
                              kPipBottomLeft,  kPipBottomRight,
                              kFourTopLeft,    kFourTopRight,
                              kFourBottomLeft, kFourBottomRight,
                              kEightTwo,       kTwelveOne,
                              kFourThree}),
        }};
}
