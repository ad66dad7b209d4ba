// The class registry: the complete sorted list of registered names (the ids
// travel on the wire), sorting and duplicate detection, creation by id, and
// the platform random generator.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

#include "engine/BasicLink.h"
#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/KezBase.h"
#include "engine/KezBasePointer.h"
#include "engine/KezRand.h"
#include "engine/Logger.h"
#include "engine/RuntimeClassManager.h"
#include "game/core/Global.h"
#include "game/net/RPC.h"
#include "game/startup/Startup.h"
#include "support/TempDir.h"

namespace {

// One expected registry entry, compared field by field against the program's finalised registry in
// the first test.
struct ClassRow {
  int id;
  const char* name;
  const char* parent;  // the own name for a root
  // True when the class must have a factory. Rows with false, such as Logger, Texture and Music,
  // are the ones CreationById expects createObject to refuse.
  bool factory;
};

// Every registered class of the game in id order: the byte order of the names.
const ClassRow kClasses[] = {
    {0, "BasicLink", "BasicLink", true},
    {1, "Camera", "KezBase", true},
    {2, "Console", "KezBase", false},
    {3, "Context", "KezBase", true},
    {4, "ContextAutoConfigure", "Context", false},
    {5, "ContextBlender", "Context", true},
    {6, "ContextManager", "Context", false},
    {7, "ErrorManager", "ErrorManager", false},
    {8, "FileManager", "FileManager", false},
    {9, "FontGDI", "KezBase", false},
    {10, "FontQuad", "KezBase", false},
    {11, "FontQuadCacheEntry", "KezBase", false},
    {12, "Kez", "Kez", false},
    {13, "KezAudio", "KezAudio", false},
    {14, "KezBase", "BasicLink", true},
    {15, "KezBasePointer", "KezBase", true},
    {16, "KezGraphics", "KezGraphics", false},
    {17, "KezInput", "KezInput", false},
    {18, "Logger", "Logger", false},
    {19, "Music", "KezBase", false},
    {20, "Quad", "Skin", true},
    {21, "RPC", "RPC", true},
    {22, "Renderable", "KezBase", true},
    {23, "ResourceManager", "ResourceManager", false},
    {24, "Skin", "KezBase", true},
    {25, "Sound", "KezBase", false},
    {26, "SoundChannel", "KezBase", false},
    {27, "Surface", "KezBase", false},
    {28, "Texture", "KezBase", false},
    {29, "TimeKeeper", "TimeKeeper", false},
    {30, "VertexBuffer", "KezBase", true},
    {31, "_00013333", "_a276be48", true},
    {32, "_00329c6b", "RPC", true},
    {33, "_01ccd54f", "_d24b958a", true},
    {34, "_02468b57", "RPC", true},
    {35, "_02613118", "_7ecaa5e7", true},
    {36, "_0279228f", "RPC", true},
    {37, "_04367e7e", "RPC", true},
    {38, "_04ad0335", "_d24b958a", true},
    {39, "_04ec3e0f", "_051ea89e", true},
    {40, "_04fb24f8", "_051ea89e", true},
    {41, "_051ea89e", "_f8477391", true},
    {42, "_05424628", "_38dfc6c1", true},
    {43, "_054b4bc3", "RPC", true},
    {44, "_058a88f5", "Context", true},
    {45, "_06f85967", "RPC", true},
    {46, "_07b4f4cc", "RPC", true},
    {47, "_083e15e0", "RPC", true},
    {48, "_0932001c", "RPC", true},
    {49, "_099659b3", "_91fd4ac6", true},
    {50, "_0ad5a6e2", "RPC", true},
    {51, "_0b0e5ced", "RPC", true},
    {52, "_0b3057db", "RPC", true},
    {53, "_0df6042c", "RPC", true},
    {54, "_0e1e59cb", "RPC", true},
    {55, "_0e27c047", "RPC", true},
    {56, "_0f06c51e", "RPC", true},
    {57, "_10617509", "RPC", true},
    {58, "_125be79f", "RPC", true},
    {59, "_12edc919", "RPC", true},
    {60, "_14543c6e", "_60e4b0b6", true},
    {61, "_1549cdc2", "_1fba92f5", true},
    {62, "_16933d27", "RPC", true},
    {63, "_169841f1", "RPC", true},
    {64, "_18d7c44d", "RPC", true},
    {65, "_1918f764", "RPC", true},
    {66, "_199bf191", "RPC", true},
    {67, "_1ab1d99f", "RPC", true},
    {68, "_1cef93a5", "ContextBlender", true},
    {69, "_1d95eb04", "RPC", true},
    {70, "_1e782ee0", "RPC", true},
    {71, "_1f838ac1", "_051ea89e", true},
    {72, "_1fabfd8c", "RPC", true},
    {73, "_1fb23e33", "RPC", true},
    {74, "_1fba92f5", "_051ea89e", true},
    {75, "_1fd43737", "_405bf20b", true},
    {76, "_1fd43738", "_051ea89e", true},
    {77, "_1fd7388a", "RPC", true},
    {78, "_21014683", "_7e781044", true},
    {79, "_21ae2a05", "RPC", true},
    {80, "_22168979", "RPC", true},
    {81, "_24d26320", "RPC", true},
    {82, "_2519647c", "RPC", true},
    {83, "_25b24b6f", "RPC", true},
    {84, "_25d86410", "RPC", true},
    {85, "_25e2f3ed", "RPC", true},
    {86, "_26127894", "RPC", true},
    {87, "_27aedea3", "RPC", true},
    {88, "_28128eae", "RPC", true},
    {89, "_29cf6c52", "RPC", true},
    {90, "_2a0926e4", "_405bf20b", true},
    {91, "_2b6a1ce1", "RPC", true},
    {92, "_2c381ff2", "RPC", true},
    {93, "_2c7607a4", "RPC", true},
    {94, "_2d0448fb", "RPC", true},
    {95, "_2d5d97ab", "RPC", true},
    {96, "_318f584c", "_f1eb74ff", true},
    {97, "_35b6fc4d", "_a276be48", true},
    {98, "_35d5b449", "RPC", true},
    {99, "_37802968", "RPC", true},
    {100, "_38972a33", "_a276be48", true},
    {101, "_38dfc6c1", "_d24b958a", true},
    {102, "_39dc966b", "RPC", true},
    {103, "_3a57db84", "RPC", true},
    {104, "_3ad27911", "_7de758ff", true},
    {105, "_3ad27912", "_7de758ff", true},
    {106, "_3ad27913", "_7de758ff", true},
    {107, "_3c8e4f69", "RPC", true},
    {108, "_3de645cd", "RPC", true},
    {109, "_3f1ccb1c", "RPC", true},
    {110, "_3fe5e4d5", "_7e781044", true},
    {111, "_3ff65dc5", "_bc40355d", true},
    {112, "_405bf20b", "_051ea89e", true},
    {113, "_40a3bdec", "RPC", true},
    {114, "_42073fad", "RPC", true},
    {115, "_42d74159", "KezBase", true},
    {116, "_43037790", "RPC", true},
    {117, "_433c85c5", "_a276be48", true},
    {118, "_44e48566", "_f1eb74ff", true},
    {119, "_45140517", "RPC", true},
    {120, "_459503f4", "_75138ce4", true},
    {121, "_46802a47", "RPC", true},
    {122, "_46e46ca3", "RPC", true},
    {123, "_473fd708", "RPC", true},
    {124, "_47520931", "RPC", true},
    {125, "_4763e572", "_051ea89e", true},
    {126, "_486a9aeb", "RPC", true},
    {127, "_4a7ffa0d", "RPC", true},
    {128, "_4b174adc", "RPC", true},
    {129, "_4b7c70c5", "_38972a33", true},
    {130, "_4b7c70c6", "_38972a33", true},
    {131, "_4db69849", "RPC", true},
    {132, "_4f88f772", "_60e4b0b6", true},
    {133, "_500586f2", "RPC", true},
    {134, "_511ccab5", "RPC", true},
    {135, "_534846fa", "_051ea89e", true},
    {136, "_538a925c", "_051ea89e", true},
    {137, "_55b571bf", "RPC", true},
    {138, "_5777d269", "RPC", true},
    {139, "_58a80307", "RPC", true},
    {140, "_5a35049a", "RPC", true},
    {141, "_5a7f79ce", "_38dfc6c1", true},
    {142, "_5b24b564", "RPC", true},
    {143, "_5c04b094", "_a276be48", true},
    {144, "_5c0828d9", "_f8477391", true},
    {145, "_5ce818aa", "RPC", true},
    {146, "_5e0bd8a2", "_e3d1d041", true},
    {147, "_5e0bd8a3", "_e3d1d041", true},
    {148, "_5e0bd8a4", "_e3d1d041", true},
    {149, "_5e0bd8a5", "_e3d1d041", true},
    {150, "_5fa81e97", "RPC", true},
    {151, "_5fbd79f8", "_f8477391", true},
    {152, "_60e4b0b6", "_a276be48", true},
    {153, "_60e4ec1a", "_a276be48", true},
    {154, "_62d4dd84", "_f8477391", true},
    {155, "_63a774fe", "RPC", true},
    {156, "_63b6b8f1", "RPC", true},
    {157, "_63db844d", "RPC", true},
    {158, "_64be7f11", "_a276be48", true},
    {159, "_6532bc93", "RPC", true},
    {160, "_65eeba5a", "RPC", true},
    {161, "_67719ab0", "RPC", true},
    {162, "_680757fe", "RPC", true},
    {163, "_6843e2fb", "RPC", true},
    {164, "_6946f8a7", "RPC", true},
    {165, "_6953e5c2", "RPC", true},
    {166, "_6a990b9c", "RPC", true},
    {167, "_6bef305a", "RPC", true},
    {168, "_6c3e31e1", "RPC", true},
    {169, "_6cbf85b9", "RPC", true},
    {170, "_6d568da9", "RPC", true},
    {171, "_6d7880f5", "RPC", true},
    {172, "_6dad8e9e", "RPC", true},
    {173, "_6f435cde", "RPC", true},
    {174, "_6f799b01", "RPC", true},
    {175, "_70f700c7", "RPC", true},
    {176, "_745879ee", "RPC", true},
    {177, "_75138ce4", "KezBase", true},
    {178, "_7596b9be", "_5c0828d9", true},
    {179, "_762e0d35", "RPC", true},
    {180, "_769439db", "RPC", true},
    {181, "_778f1a64", "RPC", true},
    {182, "_78f9e2a2", "RPC", true},
    {183, "_7a7998a7", "RPC", true},
    {184, "_7aa0cb6b", "KezBase", true},
    {185, "_7b13321b", "RPC", true},
    {186, "_7c2cf485", "RPC", true},
    {187, "_7c648fcb", "RPC", true},
    {188, "_7d37d53e", "RPC", true},
    {189, "_7d826f8c", "_60e4ec1a", true},
    {190, "_7de758ff", "_433c85c5", true},
    {191, "_7e781044", "_a276be48", true},
    {192, "_7ecaa5e7", "Context", true},
    {193, "_7fc2a4fc", "RPC", true},
    {194, "_80fe2205", "RPC", true},
    {195, "_8221712e", "RPC", true},
    {196, "_83c84a5e", "_91fd4ac6", true},
    {197, "_841a31c6", "RPC", true},
    {198, "_84ea9662", "RPC", true},
    {199, "_85c86ab1", "RPC", true},
    {200, "_85f807fc", "RPC", true},
    {201, "_86b2cdae", "RPC", true},
    {202, "_86bb21da", "_c757c1a8", true},
    {203, "_87e6056d", "RPC", true},
    {204, "_87f9a3b3", "RPC", true},
    {205, "_88651375", "_051ea89e", true},
    {206, "_88b0d0b7", "RPC", true},
    {207, "_88c1a48a", "RPC", true},
    {208, "_89d8744d", "RPC", true},
    {209, "_8a44d0ca", "RPC", true},
    {210, "_8c0d17b0", "RPC", true},
    {211, "_8e2a2667", "RPC", true},
    {212, "_90a00ca8", "RPC", true},
    {213, "_90b79fbe", "RPC", true},
    {214, "_9127ebb8", "RPC", true},
    {215, "_91f7945c", "_d24b958a", true},
    {216, "_91fd4ac6", "_f8477391", true},
    {217, "_937b0f0c", "RPC", true},
    {218, "_93cbbdf3", "RPC", true},
    {219, "_9464c3ff", "_7e781044", true},
    {220, "_947ad47f", "RPC", true},
    {221, "_95228550", "RPC", true},
    {222, "_9527e776", "RPC", true},
    {223, "_95df4d5c", "RPC", true},
    {224, "_97fe0011", "_534846fa", true},
    {225, "_97fe0012", "_534846fa", true},
    {226, "_97fe0013", "_534846fa", true},
    {227, "_97fe0015", "_534846fa", true},
    {228, "_9831cf59", "RPC", true},
    {229, "_988f6700", "KezBase", true},
    {230, "_98af025c", "RPC", true},
    {231, "_98cd2187", "RPC", true},
    {232, "_98e01313", "RPC", true},
    {233, "_996465fe", "RPC", true},
    {234, "_9a8ad3cd", "RPC", true},
    {235, "_9af6a423", "RPC", true},
    {236, "_9b40722f", "RPC", true},
    {237, "_9b622c4c", "_051ea89e", true},
    {238, "_9bea861d", "RPC", true},
    {239, "_9cbdad4b", "RPC", true},
    {240, "_9de66903", "_405bf20b", true},
    {241, "_9e538eb5", "RPC", true},
    {242, "_9edbca60", "_14543c6e", true},
    {243, "_9edbca61", "_14543c6e", true},
    {244, "_9f75addf", "RPC", true},
    {245, "_9ff89875", "RPC", true},
    {246, "_a276be48", "_f8477391", true},
    {247, "_a293f43e", "RPC", true},
    {248, "_a4486ab0", "RPC", true},
    {249, "_a46992ca", "RPC", true},
    {250, "_a4a7d3c2", "RPC", true},
    {251, "_a71ad4fb", "_051ea89e", true},
    {252, "_a78b27bc", "_405bf20b", true},
    {253, "_ada3914d", "_b7af9f8c", true},
    {254, "_ada3914e", "_b7af9f8c", true},
    {255, "_ada3914f", "_b7af9f8c", true},
    {256, "_ae3f6255", "RPC", true},
    {257, "_ae74ace9", "RPC", true},
    {258, "_aef123e3", "RPC", true},
    {259, "_af993106", "RPC", true},
    {260, "_b039bfa0", "RPC", true},
    {261, "_b143e96e", "RPC", true},
    {262, "_b28b68c7", "RPC", true},
    {263, "_b2a81177", "RPC", true},
    {264, "_b364b2e3", "RPC", true},
    {265, "_b3f3f81f", "RPC", true},
    {266, "_b44b705a", "RPC", true},
    {267, "_b4a92ef6", "RPC", true},
    {268, "_b6e8a52b", "RPC", true},
    {269, "_b72a228f", "RPC", true},
    {270, "_b72ce087", "_051ea89e", true},
    {271, "_b7af9f8c", "_051ea89e", true},
    {272, "_b7b4c672", "RPC", true},
    {273, "_b9dd9858", "RPC", true},
    {274, "_bb71ba30", "RPC", true},
    {275, "_bc40355d", "_75138ce4", true},
    {276, "_bc4fe3d5", "RPC", true},
    {277, "_bc5dc25a", "RPC", true},
    {278, "_bcb46619", "RPC", true},
    {279, "_bd03316d", "RPC", true},
    {280, "_bd1826b4", "RPC", true},
    {281, "_be0d5dd5", "RPC", true},
    {282, "_be983a33", "RPC", true},
    {283, "_bec34fe1", "_051ea89e", true},
    {284, "_c17a1ac9", "_b7af9f8c", true},
    {285, "_c2afc840", "RPC", true},
    {286, "_c33f4d74", "RPC", true},
    {287, "_c370b4bb", "RPC", true},
    {288, "_c4fd316d", "RPC", true},
    {289, "_c634e482", "_f8477391", true},
    {290, "_c757c1a8", "_051ea89e", true},
    {291, "_cd0f90d5", "RPC", true},
    {292, "_cde750be", "RPC", true},
    {293, "_ce39ae78", "RPC", true},
    {294, "_cfbd7dcc", "RPC", true},
    {295, "_d03c4a96", "RPC", true},
    {296, "_d0d9b0db", "RPC", true},
    {297, "_d138fa06", "RPC", true},
    {298, "_d14f0981", "_d24b958a", true},
    {299, "_d24b958a", "_f8477391", true},
    {300, "_d42693c2", "_91fd4ac6", true},
    {301, "_d4e20bc8", "RPC", true},
    {302, "_d65c7aae", "RPC", true},
    {303, "_d6bf4392", "RPC", true},
    {304, "_d7ffdddb", "RPC", true},
    {305, "_d876c9c4", "RPC", true},
    {306, "_d91d220a", "RPC", true},
    {307, "_d9551433", "RPC", true},
    {308, "_d9bd1519", "RPC", true},
    {309, "_da09aeab", "RPC", true},
    {310, "_da4ce27c", "RPC", true},
    {311, "_dd4682b6", "RPC", true},
    {312, "_dda994e4", "RPC", true},
    {313, "_de571ec5", "RPC", true},
    {314, "_deb7171b", "KezBase", true},
    {315, "_e06a1570", "_d24b958a", true},
    {316, "_e1c7fa72", "RPC", true},
    {317, "_e1d7b2a7", "RPC", true},
    {318, "_e3aa5702", "RPC", true},
    {319, "_e3d1d041", "_405bf20b", true},
    {320, "_e427e1bf", "_051ea89e", true},
    {321, "_e47bb6ff", "_bc40355d", true},
    {322, "_e4a7457f", "RPC", true},
    {323, "_e5aca040", "RPC", true},
    {324, "_e5e2cbc5", "_f8477391", true},
    {325, "_e5f3ec46", "RPC", true},
    {326, "_e6fd6309", "RPC", true},
    {327, "_e75df90b", "_c634e482", true},
    {328, "_e75f9eea", "_c634e482", true},
    {329, "_e76010ac", "_c634e482", true},
    {330, "_e78c9a80", "RPC", true},
    {331, "_e7f40922", "RPC", true},
    {332, "_e86c699d", "RPC", true},
    {333, "_e8c8bc61", "RPC", true},
    {334, "_e96caf33", "RPC", true},
    {335, "_e9857d2a", "RPC", true},
    {336, "_ea667e07", "RPC", true},
    {337, "_eabb58a6", "Context", true},
    {338, "_ec96861f", "_35b6fc4d", true},
    {339, "_edd7526a", "RPC", true},
    {340, "_ee385d80", "RPC", true},
    {341, "_eeb19941", "RPC", true},
    {342, "_ef2b03fd", "RPC", true},
    {343, "_ef6ab887", "RPC", true},
    {344, "_f03ba115", "RPC", true},
    {345, "_f0bd742a", "_c17a1ac9", true},
    {346, "_f0bd742b", "_c17a1ac9", true},
    {347, "_f0bd742c", "_c17a1ac9", true},
    {348, "_f1eb74ff", "_433c85c5", true},
    {349, "_f2bbac1d", "RPC", true},
    {350, "_f430e205", "RPC", true},
    {351, "_f4410524", "RPC", true},
    {352, "_f4e3cd2e", "RPC", true},
    {353, "_f61b8701", "RPC", true},
    {354, "_f76dba52", "RPC", true},
    {355, "_f7af2f18", "RPC", true},
    {356, "_f8477391", "Renderable", true},
    {357, "_f87cd314", "_c634e482", true},
    {358, "_f89ce786", "RPC", true},
    {359, "_fc110939", "_bc40355d", true},
    {360, "_fc462912", "RPC", true},
    {361, "_fd109190", "RPC", true},
    {362, "_ff6c9f1e", "Context", true},
};

// Returns the program's shared registry after calling finalize on it. Every test calls this again,
// so it depends on a repeated finalize rebuilding the same ids. SortsByteOrderAndNumbersByPosition
// checks that on a private registry.
RuntimeClassManager* finalizedRegistry() {
  RuntimeClassManager* m = RuntimeClassManager::getInstance();
  m->finalize();
  return m;
}

}  // namespace

// Checks that the first 363 registered classes match kClasses exactly by name, id, parent and
// factory presence. Any class added to the game changes ids and breaks this test until its row is
// inserted at its sorted place.
TEST(ClassRegistry, CompleteSortedListWithIdsAndParents) {
  RuntimeClassManager* m = finalizedRegistry();
  // The static_assert ties the table length to 363, so adding or dropping a row without updating
  // the expected count stops compilation rather than silently shortening the comparison.
  constexpr size_t kCount = sizeof kClasses / sizeof kClasses[0];
  static_assert(kCount == 363);
  // Name a second record of a name plainly.
  for (size_t i = 0; i + 1 < m->classArray.size(); ++i)
    if (m->classArray[i]->name == m->classArray[i + 1]->name)
      ADD_FAILURE() << "\"" << m->classArray[i]->name << "\" is registered twice";
  // Asserted before the loop indexes classArray up to kCount - 1, so a short registry ends the
  // test instead of reading past the end.
  ASSERT_GE(m->classArray.size(), kCount);
  // A nonzero value means finalize found a duplicate name. DuplicateNameIsFlagged shows one
  // duplicated pair yields 1.
  EXPECT_EQ(m->bBadClasses, 0);
  // Row i is compared with classArray[i], so array position, id and sort order must all agree.
  // Inserting a name anywhere shifts every later row by one.
  for (size_t i = 0; i < kCount; ++i) {
    const ClassRow& row = kClasses[i];
    const ClassInfo* c = m->classArray[i];
    SCOPED_TRACE(row.name);
    // ASSERT ends the whole test at the first name mismatch, since every later position would
    // differ too.
    ASSERT_EQ(c->name, row.name);
    EXPECT_EQ(c->classId, row.id);
    // The table marks a root by giving its own name as parent, e.g. {7, "ErrorManager",
    // "ErrorManager", false}, and the registry must then hold nullptr. strcmp is used because the
    // two fields are separate literals.
    if (std::strcmp(row.parent, row.name) == 0) {
      EXPECT_EQ(c->parentClass, nullptr);
    } else {
      // Asserted first so the next line never dereferences a null parentClass.
      ASSERT_NE(c->parentClass, nullptr);
      EXPECT_EQ(c->parentClass->name, row.parent);
    }
    // Compared as booleans, since only presence of a factory matters here.
    EXPECT_EQ(c->factory != nullptr, row.factory);
  }
  // Classes registered only by test programs sort after every game name.
  for (size_t i = kCount; i < m->classArray.size(); ++i) EXPECT_EQ(m->classArray[i]->name[0], '~');
  // The total, test-only classes included, must stay below RuntimeClassManager::RPCCOUNT.
  EXPECT_LT(m->getCount(), RuntimeClassManager::RPCCOUNT);
}

// Each class exposes its record as a static classInfo. These checks show the records reached
// through the classes are the same objects the registry holds and links as parents.
TEST(ClassRegistry, BuiltClassesReturnTheirOwnRecords) {
  RuntimeClassManager* m = finalizedRegistry();
  // BasicLink sorts first of all names, so it gets id 0.
  EXPECT_EQ(BasicLink::classInfo.classId, 0);
  EXPECT_EQ(KezBase::classInfo.name, "KezBase");
  EXPECT_EQ(KezBase::classInfo.parentClass, &BasicLink::classInfo);
  EXPECT_EQ(KezBasePointer::classInfo.parentClass, &KezBase::classInfo);
  // getClass hands back the class's own static record, compared by address, not an equal copy.
  EXPECT_EQ(m->getClass(Kez::classInfo.classId), &Kez::classInfo);
  // All three are roots with no factory in the table, so create() must yield nullptr rather than
  // an object.
  for (ClassInfo* c : {&Kez::classInfo, &Logger::classInfo, &ErrorManager::classInfo}) {
    EXPECT_EQ(c->parentClass, nullptr) << c->name;
    EXPECT_EQ(c->create(), nullptr) << c->name;
  }
  // A default-constructed KezBase must report the static KezBase record through its virtual
  // getClassInfo.
  KezBase object;
  EXPECT_EQ(object.getClassInfo(), &KezBase::classInfo);
}

// createObject turns an id into a new object through the class's factory. It must reject ids
// outside 0..getCount()-1 and ids whose class has no factory.
TEST(ClassRegistry, CreationById) {
  RuntimeClassManager* m = finalizedRegistry();
  // Ownership is taken by unique_ptr so the created object is deleted when the test ends.
  std::unique_ptr<RuntimeObject> made(m->createObject(KezBase::classInfo.classId));
  auto* object = dynamic_cast<KezBase*>(made.get());
  ASSERT_NE(object, nullptr);
  // A freshly made KezBase starts unlinked, with no parent and no children, and with objectUID at
  // -1.
  EXPECT_EQ(object->parent, nullptr);
  EXPECT_EQ(object->firstChild, nullptr);
  EXPECT_EQ(object->objectUID, -1);

  // The same path for KezBasePointer, whose pointee must start empty.
  std::unique_ptr<RuntimeObject> pointer(m->createObject(KezBasePointer::classInfo.classId));
  ASSERT_NE(dynamic_cast<KezBasePointer*>(pointer.get()), nullptr);
  EXPECT_EQ(static_cast<KezBasePointer*>(pointer.get())->pointee.get(), nullptr);

  // Ids arrive from the network: out of range or without a factory gives nothing.
  for (int32_t id : {-1, -2147483647 - 1, m->getCount(), m->getCount() + 1, 2147483647})
    EXPECT_EQ(m->createObject(id), nullptr) << id;
  // getCount() is one past the last valid id, so getClass there must return nullptr, as
  // createObject does above.
  EXPECT_EQ(m->getClass(m->getCount()), nullptr);
  // Logger has a valid id but no factory, so creation fails on the missing factory rather than the
  // range check.
  EXPECT_EQ(m->createObject(Logger::classInfo.classId), nullptr);
  // Texture and Music are found by name in classArray, because their ids are only known after
  // sorting. Both are KezBase subclasses whose table rows have no factory.
  for (const ClassInfo* c : m->classArray)
    if (c->name == "Texture" || c->name == "Music") {
      EXPECT_EQ(m->createObject(c->classId), nullptr) << c->name;
    }
}

// A receiver creates each remote call by the class id it reads and must get
// the message that id names: every message class's factory makes a message
// that answers with its own record. (Messages need no running engine; the
// world classes are made by id in the replication tests.)
TEST(ClassRegistry, EveryMessageFactoryMakesAMessageOfItsOwnClass) {
  // Walks every class whose parent chain reaches RPC, RPC itself included, and builds one object
  // per class through its factory.
  RuntimeClassManager* m = finalizedRegistry();
  int messages = 0;
  for (const ClassInfo* c : m->classArray) {
    // Names starting with '~' belong to test programs and are skipped, so test-only message
    // classes never change the count below.
    if (!c->isKindOf(&RPC::classInfo) || c->name[0] == '~') continue;
    SCOPED_TRACE(c->name);
    ASSERT_NE(c->factory, nullptr);
    // create() goes through the record's factory, the same call createObject makes by id.
    std::unique_ptr<RuntimeObject> made(c->create());
    ASSERT_NE(dynamic_cast<RPC*>(made.get()), nullptr);
    // This catches a factory that builds an object of another RPC class, which the dynamic_cast
    // above would still accept.
    EXPECT_EQ(made->getClassInfo(), c);
    ++messages;
  }
  // Any new or removed message class changes this total and must be reflected here.
  EXPECT_EQ(messages, 225);  // the base and its 224 message classes
}

// isKindOf follows parentClass links upward from a record. A class counts as kind of itself and of
// every ancestor, never of its descendants or siblings.
TEST(ClassRegistry, ParentChains) {
  RuntimeClassManager* m = finalizedRegistry();
  // Linear search by name. It returns nullptr when the name is absent; ids cannot be used because
  // they shift whenever names are added.
  auto byName = [m](const char* name) -> const ClassInfo* {
    for (const ClassInfo* c : m->classArray)
      if (c->name == name) return c;
    return nullptr;
  };
  // From the table, the chain is _5fbd79f8 to _f8477391 to Renderable to KezBase to BasicLink,
  // which is a root. The loop below checks every step, starting with the class itself.
  const ClassInfo* superMine = byName("_5fbd79f8");
  ASSERT_NE(superMine, nullptr);
  for (const char* ancestor : {"_5fbd79f8", "_f8477391", "Renderable", "KezBase", "BasicLink"})
    EXPECT_TRUE(superMine->isKindOf(byName(ancestor))) << ancestor;
  // RPC is a separate root, so it is not on this chain.
  EXPECT_FALSE(superMine->isKindOf(byName("RPC")));
  // _a276be48 is also a child of _f8477391, a sibling and not an ancestor, so it must not match.
  EXPECT_FALSE(superMine->isKindOf(byName("_a276be48")));
  // The relation is not symmetric: a base is never kind of its subclass.
  EXPECT_FALSE(byName("KezBase")->isKindOf(superMine));
  EXPECT_TRUE(byName("_7b13321b")->isKindOf(byName("RPC")));
  // _7b13321b's chain is _7b13321b to RPC, and RPC is a root, so the walk stops before reaching
  // KezBase.
  EXPECT_FALSE(byName("_7b13321b")->isKindOf(&KezBase::classInfo));
}

// Uses a private registry so the shared one is untouched. Each ClassInfo registers itself with the
// registry passed as its last argument.
TEST(ClassRegistry, SortsByteOrderAndNumbersByPosition) {
  RuntimeClassManager r;
  ClassInfo context("Context", nullptr, nullptr, &r);
  ClassInfo blender("ContextBlender", &context, nullptr, &r);
  // A class may name itself as parent. Like a nullptr parent, finalize turns that into a root with
  // parentClass nullptr, as checked below.
  ClassInfo camera("Camera", &camera, nullptr, &r);
  ClassInfo key("_0000aaaa", &context, nullptr, &r);
  ClassInfo lower("a", &lower, nullptr, &r);
  // Ids are -1 until finalize sorts the names.
  EXPECT_EQ(context.classId, -1);
  // Byte order sorts a prefix before its extensions, so "Context" sorts before "ContextBlender".
  // '_' (0x5F) falls between upper case (0x41–0x5A) and lower case (0x61–0x7A), giving Camera 0,
  // Context 1, ContextBlender 2, _0000aaaa 3, a 4.
  r.finalize();
  EXPECT_EQ(r.bBadClasses, 0);
  ASSERT_EQ(r.getCount(), 5);
  EXPECT_EQ(camera.classId, 0);
  EXPECT_EQ(context.classId, 1);
  EXPECT_EQ(blender.classId, 2);
  EXPECT_EQ(key.classId, 3);  // upper case, then '_', then lower case
  EXPECT_EQ(lower.classId, 4);
  EXPECT_EQ(camera.parentClass, nullptr);  // itself as parent: a root
  EXPECT_EQ(blender.parentClass, &context);
  EXPECT_EQ(key.parentClass, &context);
  // The self-parented "a" becomes a root just as Camera does.
  EXPECT_EQ(lower.parentClass, nullptr);
  // A second finalisation rebuilds the same ids.
  r.finalize();
  EXPECT_EQ(r.bBadClasses, 0);
  EXPECT_EQ(r.getCount(), 5);
  // After the second finalize, ids are recomputed from the sort, not appended, so ContextBlender
  // keeps 2.
  EXPECT_EQ(blender.classId, 2);
}

// Two registrations of the same name are counted in bBadClasses, but finalize still numbers every
// record.
TEST(ClassRegistry, DuplicateNameIsFlagged) {
  RuntimeClassManager dup;
  ClassInfo a("Skin", nullptr, nullptr, &dup);
  ClassInfo b("Quad", &a, nullptr, &dup);
  // Same name as a, in a separate record, which makes one duplicated pair.
  ClassInfo c("Skin", nullptr, nullptr, &dup);
  dup.finalize();
  EXPECT_EQ(dup.bBadClasses, 1);
  // "Quad" sorts before "Skin", so it gets 0. The two Skin records take 1 and 2 in an order the
  // sort does not fix, hence the GE checks.
  EXPECT_EQ(b.classId, 0);  // ids are still assigned
  EXPECT_GE(a.classId, 1);
  EXPECT_GE(c.classId, 1);
}

// EXPECT_EXIT runs the block in a child process, so the replaced registry and the new Global exist
// only there.
TEST(ClassRegistryDeathTest, DuplicateNameStopsStartUp) {
  // The sandbox from support/TempDir is created before the child runs.
  EngineSandbox sandbox;
  EXPECT_EXIT(
      {
        // Start-up runs on a registry of its own; the program's stays untouched.
        static RuntimeClassManager bad;
        static ClassInfo first("Skin", nullptr, nullptr, &bad);
        static ClassInfo second("Skin", nullptr, nullptr, &bad);
        RuntimeClassManager::replaceInstanceForTesting(&bad);
        global = new Global();
        Startup::initPreLoader();
      },
      ::testing::ExitedWithCode(255),
      "^Error: Assertion failed.\n Statement: !m->bBadClasses\n Function: Global::initPreLoader\\(\\)");
  // Back in the parent process, the shared registry still has no bad classes. This shows the
  // duplicate records lived only in the child.
  EXPECT_EQ(RuntimeClassManager::getInstance()->bBadClasses, 0);
}

// kezSrand seeds and kezRand draws. Each case lists the first three draws expected after seeding,
// and the edge seeds 0 and 0xFFFFFFFF are included.
TEST(KezRand, MatchesThePlatformGenerator) {
  struct Case {
    unsigned seed;
    int first[3];
  };
  // Seed 1's row also serves as the reference for the unseeded thread below.
  const Case cases[] = {{1, {41, 18467, 6334}}, {0, {38, 7719, 21238}}, {12345, {7584, 19164, 25795}},
                        {0xFFFFFFFFu, {35, 29739, 3374}}};
  for (const Case& c : cases) {
    kezSrand(c.seed);
    for (int expected : c.first) EXPECT_EQ(kezRand(), expected) << c.seed;
  }
  // A thread that never seeded starts from seed 1, whatever others did.
  kezSrand(777);
  // Zero-initialised so a thread that never wrote would fail the expectations instead of leaving
  // indeterminate values.
  int fromThread[4] = {};
  // Captures by reference and is joined before the values are read, so the draws are complete and
  // visible to the main thread.
  std::thread([&] {
    for (int& v : fromThread) v = kezRand();
  }).join();
  // 41 is the first seed-1 draw from cases, despite kezSrand(777) on the main thread, which shows
  // the generator state is kept per thread.
  EXPECT_EQ(fromThread[0], 41);
  // The fourth seed-1 draw, extending the three listed in cases.
  EXPECT_EQ(fromThread[3], 26500);
  // Any fixed seed will do: the loop only checks that 100000 draws all stay within
  // 0..KEZ_RAND_MAX.
  kezSrand(5);
  for (int i = 0; i < 100000; ++i) {
    int v = kezRand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, KEZ_RAND_MAX);
  }
}
