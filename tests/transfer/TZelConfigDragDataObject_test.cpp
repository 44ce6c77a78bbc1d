/*
 * Checks what a session's data object offers over the OLE interfaces, and how the drop source
 * answers during a drag. The fixture stores one session in a hive in a temporary directory and
 * hands its path to the object through initSession, which every data request then relies on.
 * Expected text and records come from the export builders run on the same hive, so the GetData
 * tests compare the object with the export and not with fixed bytes.
 */
#include "transfer/TZelConfigDragDataObject.h"

#include <gtest/gtest.h>
#include <cstring>

#include "support/TempDir.h"
#include "transfer/RegistryExport.h"

using namespace zel;
using namespace zel::ole;
using zel::reg::Hive;
using zel::reg::RegKey;

namespace {

class DataObjectTest : public ::testing::Test {
  protected:
    zeltest::TempDir dir;
    // Members are built in this order and released in reverse: the hive needs the directory, the
    // object needs the hive, and the fixture lets go of both before the directory goes.
    std::shared_ptr<Hive> hive = Hive::open(dir.hive("registry.db"));
    const std::string path = sessionKeyPath("QMV", "3.1.0", "Prod");
    std::shared_ptr<TZelConfigDragDataObject> object =
        std::make_shared<TZelConfigDragDataObject>(hive);

    void SetUp() override {
        auto k = RegKey::create(hive, path);
        k.setString("Host_IP_Addr", "10.0.0.1");
        k.setString("User", "SUPER.SUPER");
        k.setDword("Max_Msg", 16384);
        k.createSubkey("DefaultACLs").setString("SUPER.SUPER", "G-RWEP");
        // The last argument goes with the false that text() and records() pass to the builders;
        // with it the User value stays out of the text.
        object->initSession(path, "ZELQMV", false);
    }
    // An index of -1 asks for the content as a whole, the usual value in OLE.
    FormatEtc fmt(ClipFormat f, uint32_t tymed, int32_t index = -1) {
        return FormatEtc{f, nullptr, dvAspectContent, index, tymed};
    }
    // Built from the hive at each call, so a test that changes the session must call it after the
    // change.
    std::string text() { return buildSessionText(hive, false, path, true); }
    std::vector<uint8_t> records() { return buildSessionRecordBlock(hive, false, path); }
};

std::vector<uint8_t> streamBytes(IStream& s) {
    // Ten bytes more than size() reports, so a stream that delivers more than it announces shows
    // up as a difference; the resize then cuts to what was really read.
    std::vector<uint8_t> out(s.size() + 10);
    size_t read = 0;
    s.read(out.data(), out.size(), &read);
    out.resize(read);
    return out;
}

}  // namespace

TEST_F(DataObjectTest, FormatListAndEnumerator) {
    const ClipFormat priv = registerClipboardFormat("ZELQMV");
    EXPECT_EQ(object->privateFormat(), priv);
    TZelConfigDragDataObject other(hive);
    other.initSession(path, "zelqmv", true);  // same application: same private format
    EXPECT_EQ(other.privateFormat(), priv);

    std::shared_ptr<IEnumFormatEtc> e;
    EXPECT_EQ(object->EnumFormatEtc(dataDirSet, e), eNotImpl);
    EXPECT_FALSE(e);
    ASSERT_EQ(object->EnumFormatEtc(dataDirGet, e), sOk);
    FormatEtc two[2];
    uint32_t fetched = 99;
    // A request for two is turned down although four formats are left. The count keeps its 99, and
    // the loop below still starts at the first format, so the position has not moved either.
    EXPECT_EQ(e->Next(2, two, &fetched), sFalse);
    EXPECT_EQ(fetched, 99u);
    // The order is checked too, since a consumer commonly takes the first format it can use.
    const std::vector<std::pair<ClipFormat, uint32_t>> expected = {
        {cfFileGroupDescriptor(), tymedHGlobal},
        {cfFileContents(), tymedIStream},
        {cfText, tymedHGlobal},
        {priv, tymedHGlobal}};
    for (const auto& [format, tymed] : expected) {
        FormatEtc f;
        fetched = 0;
        ASSERT_EQ(e->Next(1, &f, &fetched), sOk);
        EXPECT_EQ(fetched, 1u);
        EXPECT_EQ(f.cfFormat, format);
        EXPECT_EQ(f.tymed, tymed);
        EXPECT_EQ(f.ptd, nullptr);
        EXPECT_EQ(f.dwAspect, dvAspectContent);
        EXPECT_EQ(f.lindex, -1);
    }
    FormatEtc f;
    // All four are used up. A null count pointer is accepted when one element is asked for.
    EXPECT_EQ(e->Next(1, &f, nullptr), sFalse);
    EXPECT_EQ(e->Reset(), sOk);
    // Skip reports sFalse even with four formats ahead, and the position stays 0.
    EXPECT_EQ(e->Skip(1), sFalse);
    auto* en = static_cast<TZelDragEnumFormatEtc*>(e.get());
    EXPECT_EQ(en->position(), 0);
    for (int i = 0; i < 3; ++i) e->Next(1, &f, nullptr);
    EXPECT_EQ(en->position(), 3);
    std::shared_ptr<IEnumFormatEtc> clone;
    ASSERT_EQ(e->Clone(clone), sOk);
    // The clone starts at 0 and not at its source's 3, so its first Next gives the file descriptor
    // format again.
    EXPECT_EQ(static_cast<TZelDragEnumFormatEtc*>(clone.get())->position(), 0);
    EXPECT_EQ(clone->Next(1, &f, nullptr), sOk);
    EXPECT_EQ(f.cfFormat, cfFileGroupDescriptor());
}

TEST_F(DataObjectTest, QueryGetDataIgnoresMediumAspectAndIndex) {
    // Aspect 4, index 7 and the GDI medium are not what the enumerator lists, yet the answer is
    // sOk: the clipboard format alone decides here. GetData is stricter about index and medium.
    for (ClipFormat c :
         {cfFileGroupDescriptor(), cfFileContents(), cfText, object->privateFormat()})
        EXPECT_EQ(object->QueryGetData(FormatEtc{c, nullptr, 4, 7, tymedGdi}), sOk);
    EXPECT_EQ(object->QueryGetData(fmt(cfText, tymedIStream)), sOk);
    // The drop effect can be set on the object but not read from it.
    EXPECT_EQ(object->QueryGetData(fmt(cfPerformedDropEffect(), tymedHGlobal)), dvEFormatEtc);
    // A private format registered under another name is refused.
    EXPECT_EQ(object->QueryGetData(fmt(registerClipboardFormat("ZELVISTRA"), tymedHGlobal)),
              dvEFormatEtc);
}

TEST_F(DataObjectTest, FileGroupDescriptorNamesTheRegFile) {
    StgMedium m;
    ASSERT_EQ(object->GetData(fmt(cfFileGroupDescriptor(), tymedHGlobal), m), sOk);
    ASSERT_EQ(m.tymed, tymedHGlobal);
    const auto& b = m.hGlobal->bytes();
    ASSERT_EQ(b.size(), kFileGroupDescriptorSize);
    // The memory must be handed over unlocked, with each lock taken while filling it given back.
    EXPECT_EQ(m.hGlobal->lockCount(), 0);
    std::vector<uint8_t> expected(kFileGroupDescriptorSize, 0);
    // The block starts with the number of files, one, in little-endian order. Comparing the whole
    // block also shows that everything except count and name is zero.
    expected[0] = 1;
    // Ten characters are copied; the zero fill supplies the terminator.
    std::memcpy(expected.data() + kFileDescriptorNameOffset, "ZELQMV.REG", 10);
    EXPECT_EQ(b, expected);

    TZelConfigDragDataObject longName(hive);
    // The name field holds 260 characters with its terminator, so 300 letters are cut to 259 and
    // the extension no longer fits.
    longName.initSession(path, std::string(300, 'N'), false);
    ASSERT_EQ(longName.GetData(fmt(cfFileGroupDescriptor(), tymedHGlobal), m), sOk);
    const auto& lb = m.hGlobal->bytes();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lb.data() + kFileDescriptorNameOffset)),
              std::string(259, 'N'));
}

TEST_F(DataObjectTest, GetDataForEachFormatAndMedium) {
    const std::string t = text();
    const std::vector<uint8_t> textBytes(t.begin(), t.end());
    // Text in global memory ends with a zero character, as CF_TEXT requires; a stream knows its
    // length and carries the text alone.
    std::vector<uint8_t> textWithNul = textBytes;
    textWithNul.push_back(0);
    struct Case {
        ClipFormat format;
        uint32_t tymed;
        uint32_t got;
        std::vector<uint8_t> bytes;
    };
    // When the caller allows both media, global memory wins. The record block is the same in both,
    // with no zero added.
    const std::vector<Case> cases = {
        {cfText, tymedHGlobal, tymedHGlobal, textWithNul},
        {cfText, tymedIStream, tymedIStream, textBytes},
        {cfText, tymedIStream | tymedHGlobal, tymedHGlobal, textWithNul},
        {cfFileContents(), tymedIStream, tymedIStream, textBytes},
        {cfFileContents(), tymedHGlobal, tymedHGlobal, textWithNul},
        {object->privateFormat(), tymedHGlobal, tymedHGlobal, records()},
        {object->privateFormat(), tymedIStream, tymedIStream, records()},
    };
    for (const auto& c : cases) {
        // With a single file, index 0 and -1 must give the same content.
        for (int32_t index : {-1, 0}) {
            StgMedium m;
            ASSERT_EQ(object->GetData(fmt(c.format, c.tymed, index), m), sOk);
            ASSERT_EQ(m.tymed, c.got);
            if (c.got == tymedHGlobal) {
                EXPECT_EQ(m.hGlobal->bytes(), c.bytes);
                EXPECT_FALSE(m.stream);
            } else {
                EXPECT_EQ(streamBytes(*m.stream), c.bytes);
                EXPECT_FALSE(m.hGlobal);
            }
        }
    }
    EXPECT_NE(t.find("DefaultACLs"), std::string::npos);            // the dropped file has the ACLs
    // The first SUPER.SUPER in the text must be the name of the ACL value. A User line would stand
    // before the subkey and hold the same text, so the second search would stop earlier.
    EXPECT_EQ(t.find("SUPER.SUPER\"=\"G"), t.find("SUPER.SUPER"));  // but no User line
}

TEST_F(DataObjectTest, GetDataFailures) {
    StgMedium m;
    // Only one file is offered, so index 1 is out of range; the text format keeps the same limit.
    EXPECT_EQ(object->GetData(fmt(cfFileContents(), tymedIStream, 1), m), eUnexpected);
    EXPECT_EQ(m.tymed, tymedNull);
    EXPECT_EQ(object->GetData(fmt(cfText, tymedHGlobal, 1), m), eUnexpected);
    EXPECT_EQ(object->GetData(fmt(cfText, tymedFile), m), eUnexpected);
    EXPECT_EQ(m.tymed, tymedNull);
    EXPECT_EQ(object->GetData(fmt(cfPerformedDropEffect(), tymedHGlobal), m), dvEFormatEtc);
    EXPECT_EQ(object->GetData(fmt(0x7777, tymedHGlobal), m), dvEFormatEtc);
    // Refused even for a format that GetData delivers: the object does not fill a medium supplied
    // by the caller.
    EXPECT_EQ(object->GetDataHere(fmt(cfText, tymedHGlobal), m), dvEFormatEtc);
    FormatEtc out;
    // Set to a non-null address, which is never followed, so that the reset to null can be seen.
    out.ptd = reinterpret_cast<const TargetDevice*>(&out);
    EXPECT_EQ(object->GetCanonicalFormatEtc(fmt(cfText, tymedHGlobal), out), eNotImpl);
    EXPECT_EQ(out.ptd, nullptr);
    uint32_t connection = 0;
    EXPECT_EQ(object->DAdvise(fmt(cfText, tymedHGlobal), 0, nullptr, &connection),
              oleEAdviseNotSupported);
    EXPECT_EQ(object->DUnadvise(1), oleEAdviseNotSupported);
    // A non-null pointer shows that the call clears it. The deleter does nothing because the
    // address belongs to a local variable.
    std::shared_ptr<IEnumStatData> stat(reinterpret_cast<IEnumStatData*>(&out), [](auto*) {});
    EXPECT_EQ(object->EnumDAdvise(stat), oleEAdviseNotSupported);
    EXPECT_FALSE(stat);
}

TEST_F(DataObjectTest, DataIsReadWhenAskedNotWhenCopied) {
    RegKey::create(hive, path).setString("Comment_Remarks", "changed after Copy");
    StgMedium m;
    ASSERT_EQ(object->GetData(fmt(cfText, tymedHGlobal), m), sOk);
    std::string got(m.hGlobal->bytes().begin(), m.hGlobal->bytes().end());
    EXPECT_NE(got.find("changed after Copy"), std::string::npos);
    hive->deleteTree(path);  // a session gone by the time of the request
    // A missing session is no failure: the request succeeds with a block of eight zero bytes.
    ASSERT_EQ(object->GetData(fmt(object->privateFormat(), tymedHGlobal), m), sOk);
    EXPECT_EQ(m.hGlobal->bytes(), std::vector<uint8_t>(8, 0));
}

TEST_F(DataObjectTest, SetDataOnlyForPerformedDropEffect) {
    StgMedium m;
    m.tymed = tymedHGlobal;
    m.hGlobal = GlobalMemory::allocate(4);
    // The last argument passes ownership of the medium. With false the caller keeps the memory
    // even on success.
    EXPECT_EQ(object->SetData(fmt(cfPerformedDropEffect(), tymedHGlobal), m, false), sOk);
    EXPECT_TRUE(m.hGlobal);  // still the caller's
    // Ownership moves only on success, so after this refusal the caller must still release the
    // memory.
    EXPECT_EQ(object->SetData(fmt(cfText, tymedHGlobal), m, true), dvEFormatEtc);
    EXPECT_TRUE(m.hGlobal);  // untouched
    EXPECT_EQ(object->SetData(fmt(cfPerformedDropEffect(), tymedHGlobal), m, true), sOk);
    EXPECT_FALSE(m.hGlobal);
    EXPECT_EQ(m.tymed, tymedNull);
}

TEST(DropSource, QueryContinueDragAndFeedback) {
    TZelDropSource s;
    struct Case {
        bool escape;
        uint32_t keys;
        HResult result;
    };
    // Escape cancels whatever the button does. Without it, the drop happens only when the key
    // state is 0: a modifier still held after the button is released keeps the drag going.
    for (auto c :
         {Case{true, mkLButton, dragDropSCancel}, Case{true, 0, dragDropSCancel},
          Case{false, mkLButton, sOk}, Case{false, mkControl, sOk},  // button up, Ctrl down
          Case{false, mkShift | mkAlt, sOk}, Case{false, 0, dragDropSDrop}})
        EXPECT_EQ(s.QueryContinueDrag(c.escape, c.keys), c.result) << c.escape << " " << c.keys;
    for (uint32_t effect : {dropEffectNone, dropEffectCopy, dropEffectMove})
        EXPECT_EQ(s.GiveFeedback(effect), dragDropSUseDefaultCursors);
}
