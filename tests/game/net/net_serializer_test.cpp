// The serializer's bytes on the wire, read-back, and the sticky error of its
// read mode; addresses and their text forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/KezBase.h"
#include "game/net/NetAddress.h"
#include "game/net/Packet.h"
#include "support/NetTestKit.h"
#include "support/TempDir.h"

namespace {
// All bytes written so far, as a string, so tests can compare them with literals holding zero
// bytes.
std::string bytesOf(const Packet& p) { return std::string(reinterpret_cast<const char*>(p.buffer), size_t(p.size())); }

// A read-mode packet over a copy of `bytes`, owned by the returned pointer.
std::unique_ptr<Packet> reader(const std::string& bytes) {
  return std::unique_ptr<Packet>(Packet::fromBytes(bytes.data(), int(bytes.size())));
}
}  // namespace

TEST(PacketWire, SignedIntegers) {
  struct Case {
    int32_t value;
    std::string bytes;
  } cases[] = {
      {0, std::string("\x00", 1)},  {63, "\x3F"},       {64, "\x80\x01"},     {-1, "\x41"},
      {-63, "\x7F"},               {-64, "\xC0\x01"},  {300, "\xAC\x04"},    {2147483647, "\xBF\xFF\xFF\xFF\x0F"},
      {-2147483647, "\xFF\xFF\xFF\xFF\x0F"},
  };
  // Signed layout: the first byte holds a continuation flag in bit 7, the sign in bit 6 and the
  // low six magnitude bits. Later bytes carry seven bits each. For example 300 = 4×64 + 44 gives
  // 0x80|0x2C = AC, then 04. -1 gives 0x40|1 = 41, and -64 gives 0x80|0x40|0 = C0, then 01.
  for (const Case& c : cases) {
    Packet w(0);
    int32_t v = c.value;
    w.doInt(&v);
    EXPECT_EQ(bytesOf(w), c.bytes) << c.value;
    auto r = reader(c.bytes);
    // Preset to a value no case holds, so a read that stored nothing would show.
    int32_t back = 12345;
    r->doInt(&back);
    EXPECT_FALSE(r->failed());
    EXPECT_EQ(back, c.value);
  }
}

TEST(PacketWire, UnsignedIntegers) {
  struct Case {
    int32_t value;
    std::string bytes;
  } cases[] = {
      {0, std::string("\x00", 1)}, {127, "\x7F"}, {128, "\x80\x01"}, {300, "\xAC\x02"},
      {16384, "\x80\x80\x01"},    {2147483647, "\xFF\xFF\xFF\xFF\x07"},
  };
  // Unsigned layout is plain base-128, low group first, with bit 7 meaning more follows. 300 =
  // 2×128 + 44 gives AC 02, and 16384 = 128² gives 80 80 01.
  for (const Case& c : cases) {
    Packet w(0);
    int32_t v = c.value;
    w.doUInt(&v);
    EXPECT_EQ(bytesOf(w), c.bytes) << c.value;
    auto r = reader(c.bytes);
    int32_t back = -5;
    r->doUInt(&back);
    EXPECT_FALSE(r->failed());
    EXPECT_EQ(back, c.value);
  }
}

TEST(PacketWire, HalfFloats) {
  struct Case {
    float value;
    uint16_t word;
    float readBack;
  } cases[] = {
      {1.0f, 0x3C00, 1.0f},         {-2.5f, 0xC100, -2.5f},         {1e-6f, 0x0010, 3.0994415e-5f},
      {-1e-6f, 0x8010, -3.0994415e-5f}, {200000.0f, 0x7FEF, 129984.0f}, {-200000.0f, 0xFFEF, -129984.0f},
      {0.0f, 0x0000, 0.0f},         {-0.0f, 0x0000, 0.0f},          {0.1f, 0x2E66, 0.099975586f},
  };
  // The read-back values fit an exponent field whose every value, 0 and 31 included, is read as a
  // normal number. 0x0010 reads as 2^-15 × (1 + 16/1024) = 3.0994e-5, and 0x7FEF as 2^16 × (1 +
  // 1007/1024) = 129984. Negative zero goes out as 0x0000.
  for (const Case& c : cases) {
    Packet w(0);
    float v = c.value;
    w.doFloat16(&v);
    EXPECT_EQ(v, c.value) << "the writer keeps its value";
    ASSERT_EQ(w.size(), 2);
    // The 16-bit word is stored little-endian.
    EXPECT_EQ(uint16_t(w.buffer[0] | (w.buffer[1] << 8)), c.word) << c.value;
    auto r = reader(bytesOf(w));
    float back = 7;
    r->doFloat16(&back);
    EXPECT_FLOAT_EQ(back, c.readBack) << c.value;
  }
}

TEST(PacketWire, FourByteAndHalfDoubles) {
  Packet w(0);
  double d = 0.1;
  w.doFloat32(&d);
  // In write mode doFloat32 also rounds the caller's double to float precision.
  EXPECT_EQ(d, double(0.1f));
  EXPECT_EQ(bytesOf(w), "\xCD\xCC\xCC\x3D");
  double h = 1.1;
  w.doDouble16(&h);
  EXPECT_EQ(h, double(1.1f)) << "the writer keeps the 32-bit value, not the 16-bit one";
  auto r = reader(bytesOf(w));
  double a = 0, b = 0;
  r->doFloat32(&a);
  r->doDouble16(&b);
  EXPECT_EQ(a, double(0.1f));
  // 1.1 leaves 102 of the 102.4 mantissa steps, so it reads back as 1 + 102/1024 = 1.0996094.
  EXPECT_FLOAT_EQ(float(b), 1.0996094f);
}

TEST(PacketWire, Vector2DropsZInBothModes) {
  struct V {
    float x, y, z;
  } v{1, 2, 5};
  Packet w(0);
  // x and y go out as two halves (4 bytes). z is zeroed in write mode as well as in read mode.
  w.doVector2(&v);
  EXPECT_EQ(w.size(), 4);
  EXPECT_EQ(v.z, 0.0f);
  V back{0, 0, 9};
  reader(bytesOf(w))->doVector2(&back);
  EXPECT_EQ(back.x, 1.0f);
  EXPECT_EQ(back.y, 2.0f);
  EXPECT_EQ(back.z, 0.0f);
}

TEST(PacketWire, BitsShareReservedBytes) {
  // Nine bools alone take two bytes.
  Packet nine(0);
  for (int i = 0; i < 9; ++i) {
    bool b = (i % 2) == 0;
    nine.doBool(&b);
  }
  // Bits fill a byte from bit 0 up: the true values at even indices give 0x55, and the ninth bit
  // starts a second byte holding 0x01.
  EXPECT_EQ(bytesOf(nine), std::string("\x55\x01", 2));

  // An integer between the fourth and fifth bit lands after the first bit byte.
  Packet w(0);
  bool on = true, off = false;
  w.doBool(&on);
  w.doBool(&off);
  w.doBool(&on);
  w.doBool(&on);
  int32_t n = 300;
  w.doUInt(&n);
  for (int i = 0; i < 4; ++i) w.doBool(i % 2 ? &on : &off);
  w.doBool(&on);
  // The first bool reserves the byte at offset 0, and bits 0..3 are 1,0,1,1 (0x0D). The integer
  // follows as AC 02. The next four bools still land in the reserved byte as bits 4..7 = 0,1,0,1
  // (0xA0), giving AD. The ninth bool reserves a new byte at the end.
  EXPECT_EQ(bytesOf(w), std::string("\xAD\xAC\x02\x01", 4));

  auto r = reader(bytesOf(w));
  bool got[9];
  int32_t m = 0;
  // The reader has to make the same calls in the same order to find each bit in its reserved byte.
  for (int i = 0; i < 4; ++i) r->doBool(&got[i]);
  r->doUInt(&m);
  for (int i = 4; i < 9; ++i) r->doBool(&got[i]);
  EXPECT_EQ(m, 300);
  bool expected[9] = {true, false, true, true, false, true, false, true, true};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], expected[i]) << i;

  // doBits touches only the bits asked for.
  Packet bw(0);
  uint8_t value = 0xB5;
  bw.doBits(&value, 3);
  uint8_t into = 0xF0;
  reader(bytesOf(bw))->doBits(&into, 3);
  // Only the low three bits (101 of 0xB5) are written, and reading them into 0xF0 keeps its upper
  // bits, giving 0xF5.
  EXPECT_EQ(into, 0xF5);
}

TEST(PacketWire, StringsAreXoredAndLimited) {
  Packet w(0);
  std::string s = "Bob";
  w.doCString(&s, -1);
  // A length of -1 sets no limit of its own. The output is the length, then each byte XOR 0xAA:
  // 'B' (0x42) becomes 0xE8.
  EXPECT_EQ(bytesOf(w), "\x03\xE8\xC5\xC8");

  std::string longest(1023, 'x');
  Packet lw(0);
  lw.doCString(&longest, -1);
  std::string back;
  reader(bytesOf(lw))->doCString(&back, -1);
  EXPECT_EQ(back, longest);

  std::string withZero("ab\0cd", 5);
  Packet zw(0);
  zw.doCString(&withZero, -1);
  reader(bytesOf(zw))->doCString(&back, -1);
  // The string read back ends at the embedded zero.
  EXPECT_EQ(back, "ab");

  std::string tooLong(1024, 'x');
  // A 1024-byte string trips an assertion that ends the process with code 255. EXPECT_EXIT runs it
  // in a child process and matches the message.
  EXPECT_EXIT(
      {
        Packet p(0);
        p.doCString(&tooLong, -1);
      },
      ::testing::ExitedWithCode(255), "length<BUFFERSIZE");
}

TEST(PacketWire, AddressBytes) {
  NetAddress a(htonl(0xC0A80007), 27015);
  Packet w(0);
  w.doAddress(&a);
  // The four address bytes go out in network order, then the port little-endian: 27015 = 0x6987
  // gives 87 69.
  EXPECT_EQ(bytesOf(w), std::string("\xC0\xA8\x00\x07\x87\x69", 6));
  NetAddress back;
  reader(bytesOf(w))->doAddress(&back);
  EXPECT_EQ(back, a);
  EXPECT_EQ(back.toString(), "192.168.0.7:27015");
}

TEST(PacketWire, ObjectReferences) {
  Packet w(0);
  KezBase* none = nullptr;
  EXPECT_FALSE(w.doPointer2(&none));
  EXPECT_EQ(bytesOf(w), std::string("\x00", 1));
  // Any non-null value serves here, so the test can see the read clear it to nullptr.
  KezBase* got = reinterpret_cast<KezBase*>(&w);
  EXPECT_FALSE(reader(bytesOf(w))->doPointer2(&got));
  EXPECT_EQ(got, nullptr);
  // A registered object travels as its network id; one not registered yet as null.
  KezBase object;
  object.objectUID = 300;
  KezBase* ref = &object;
  Packet idw(0);
  EXPECT_TRUE(idw.doPointer2(&ref));
  // Id 300 is written as an unsigned integer: AC 02.
  EXPECT_EQ(bytesOf(idw), "\xAC\x02");
  object.objectUID = 0;
  Packet zw(0);
  // An object whose id is 0 goes out as a null reference, and the call reports false.
  EXPECT_FALSE(zw.doPointer2(&ref));
  EXPECT_EQ(bytesOf(zw), std::string("\x00", 1));
  object.objectUID = -1;
  EXPECT_EXIT(
      {
        Packet p(0);
        p.doPointer2(&ref);
      },
      ::testing::ExitedWithCode(255), "objectUID>=0");
  object.objectUID = 0;
  // An id that no role holds is malformed.
  auto r = reader("\x07");
  EXPECT_FALSE(r->doPointer2(&got));
  EXPECT_TRUE(r->failed());
}

TEST(PacketWire, ChecksumExtractConcatAppend) {
  Packet w(0);
  w.doBytes(const_cast<char*>("123456789"), 9);
  // 0xCBF43926 is the standard CRC-32 check value of "123456789". A length of -1 covers the whole
  // buffer, while a length of 0 and an empty packet both give 0.
  EXPECT_EQ(w.checksum(0, -1), 0xCBF43926u);
  EXPECT_EQ(w.checksum(0, 0), 0u);
  Packet empty(0);
  EXPECT_EQ(empty.checksum(0, -1), 0u);

  auto r = reader("abcdef");
  r->sequence = 9;
  r->moreFollows = 1;
  // extract copies the next n bytes into a new read-mode packet that carries the sequence and
  // moreFollows of its source.
  std::unique_ptr<Packet> none(r->extract(0));
  EXPECT_EQ(none->size(), 0);
  EXPECT_EQ(none->mode, Packet::READ);
  std::unique_ptr<Packet> part(r->extract(4));
  EXPECT_EQ(bytesOf(*part), "abcd");
  EXPECT_EQ(part->sequence, 9);
  EXPECT_EQ(part->moreFollows, 1);
  // Asking for more bytes than remain returns nullptr and also sets the sticky error.
  EXPECT_EQ(r->extract(3), nullptr) << "only two bytes are left";
  EXPECT_TRUE(r->failed());

  Packet head(0);
  head.doBytes(const_cast<char*>("HD"), 2);
  // concat takes 3 bytes from offset 2 of "123456789", which is "345", after head's "HD".
  std::unique_ptr<Packet> joined(head.concat(&w, 2, 3));
  EXPECT_EQ(bytesOf(*joined), "HD345");
  Packet target(0);
  // appendTo returns the number of bytes appended, and puts the target in write mode with the
  // source's sequence.
  EXPECT_EQ(part->appendTo(&target), 4);
  EXPECT_EQ(target.mode, Packet::WRITE);
  EXPECT_EQ(target.sequence, 9);
  joined->appendTo(&target);
  EXPECT_EQ(bytesOf(target), "abcdHD345");
}

TEST(PacketWire, WritesGrowTheBuffer) {
  // A 4-byte start forces many buffer growths over 10000 integers, and every value must still read
  // back in order.
  Packet w(4);
  for (int i = 0; i < 10000; ++i) {
    int32_t v = i;
    w.doInt(&v);
  }
  EXPECT_GE(w.capacity, w.size());
  auto r = reader(bytesOf(w));
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(r->readInt(), i);
  EXPECT_FALSE(r->failed());
}

TEST(PacketRead, MalformedInputSetsStickyError) {
  struct Case {
    const char* what;
    std::string bytes;
    void (*read)(Packet*);
  } cases[] = {
      {"int past the end", "\x80", [](Packet* p) { p->readInt(); }},
      {"int of six bytes", "\x80\x80\x80\x80\x80\x01", [](Packet* p) { p->readInt(); }},
      {"int overflowing 31 bits", "\xBF\xFF\xFF\xFF\x7F", [](Packet* p) { p->readInt(); }},
      {"uint of six bytes", "\xFF\xFF\xFF\xFF\xFF\x01", [](Packet* p) {
         int32_t v;
         p->doUInt(&v);
       }},
      {"uint above 2^31-1", "\xFF\xFF\xFF\xFF\x08", [](Packet* p) {
         int32_t v;
         p->doUInt(&v);
       }},
      {"float past the end", "\x01", [](Packet* p) {
         float f;
         p->doFloat16(&f);
       }},
      {"bit past the end", "", [](Packet* p) {
         bool b;
         p->doBool(&b);
       }},
      {"string length 5000", "\x88\x27" + std::string(100, 'x'), [](Packet* p) {
         std::string s;
         p->doCString(&s, -1);
       }},
      {"string over its maximum", "\x05hello", [](Packet* p) {
         std::string s;
         p->doCString(&s, 4);
       }},
      {"string shorter than its length", "\x0A" "abc", [](Packet* p) {
         std::string s;
         p->doCString(&s, -1);
       }},
      {"address past the end", "\x01\x02\x03", [](Packet* p) {
         NetAddress a;
         p->doAddress(&a);
       }},
  };
  for (const Case& c : cases) {
    auto r = reader(c.bytes);
    c.read(r.get());
    EXPECT_TRUE(r->failed()) << c.what;
    // Sticky: a later read of good-looking bytes fails too and yields 0.
    EXPECT_EQ(r->readInt(), 0) << c.what;
    EXPECT_TRUE(r->failed()) << c.what;
  }
}

TEST(NetAddressText, FormsAndResolution) {
  // isValidText accepts only a dotted number with a port. setFromText also resolves names, and
  // without a port it sets port 0.
  EXPECT_EQ(NetAddress().toString(), "0.0.0.0:0");
  EXPECT_TRUE(NetAddress::isValidText("10.0.0.1:80"));
  EXPECT_FALSE(NetAddress::isValidText("10.0.0.1"));
  EXPECT_FALSE(NetAddress::isValidText("localhost:80"));

  NetAddress a;
  EXPECT_TRUE(a.setFromText("localhost:5000"));
  EXPECT_EQ(a.toString(), "127.0.0.1:5000");
  EXPECT_TRUE(a.setFromText("127.0.0.2:7"));
  EXPECT_EQ(a.toString(), "127.0.0.2:7");
  EXPECT_TRUE(a.setFromText("10.1.2.3"));
  EXPECT_EQ(a.toString(), "10.1.2.3:0");
  // The port is kept modulo 65536, so 70000 becomes 4464.
  EXPECT_EQ(a.setPort(70000), 70000 - 65536);
  EXPECT_EQ(a.getPort(), 70000 - 65536);

  // An unknown name is reported, not turned into 127.0.0.1.
  ScopedEnv quickDns("RES_OPTIONS", "timeout:1 attempts:1");
  NetLogCapture log;
  EXPECT_FALSE(a.setFromText("no-such-host.invalid:5000"));
  EXPECT_EQ(a.toString(), "0.0.0.0:5000");
  EXPECT_TRUE(log.contains("Could not resolve host name 'no-such-host.invalid'."));

  uint8_t image[16];
  NetAddress(htonl(0x7F000001), 0x1234).writeImage(image);
  // The image has the sockaddr_in layout: family 2 little-endian, the port and the address in
  // network order, then eight zero bytes. 0x1234 is 4660.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image), 16),
            std::string("\x02\x00\x12\x34\x7F\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00", 16));
  NetAddress fromImage;
  fromImage.readImage(image);
  EXPECT_EQ(fromImage.toString(), "127.0.0.1:4660");
}
