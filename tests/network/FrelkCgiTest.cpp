// The web extension's commands against a stand-in group host, registry and clock: the cipher
// and the token, the reply lines, and who may read and change which field.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RegistryAccessException.h"
#include "foundation/TextItem.h"
#include "programs/network/FrelkCgi/CgiExchange.h"
#include "programs/network/FrelkCgi/FrelkCgiExtension.h"
#include "programs/network/FrelkCgi/FrelkCgiRequest.h"

namespace {

using Strings = std::vector<std::string>;

// Every request object here is built with this time. Two fresh ones with the same key then begin
// with the same seed bytes, BC7E, which is why literal digits can be asserted below.
constexpr int64_t kNow = 1000;
constexpr uint16_t kKey = 0x1234;

Strings StringsOf(const StringList& list) {
    Strings strings;
    // The cast relies on the items of a StringList being TextItem objects.
    for (const ListItem* item = list.GetFirst(); item != nullptr; item = item->GetNext()) {
        strings.emplace_back(static_cast<const TextItem*>(item)->GetText());
    }
    return strings;
}

std::unique_ptr<StringList> ListOf(const Strings& strings) {
    auto list = std::make_unique<StringList>();
    for (const std::string& text : strings) {
        list->AddString(text.c_str());
    }
    return list;
}

// Plays the web page's side with the extension's own cipher, so a mistake made alike in both
// directions would go unseen here; the literal digits in the cipher test catch that. Each call
// uses a new request and starts from the first seed again.
std::string Scrambled(const Strings& strings, uint16_t key = kKey) {
    FrelkCgiRequest request(kNow);
    request.SetKey(key);
    TextString hexText;
    request.Scramble(*ListOf(strings), hexText);
    return hexText.GetText();
}

// The key's digits stand at 1, 3, 5 and 7, least significant first.
std::string Token(const Strings& strings, uint16_t key = kKey) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string header = "Z";
    // Key 0x1234 gives the header "Z4-3-2-1-", nine characters that the scrambled names follow.
    for (int shift = 0; shift < 16; shift += 4) {
        header += kDigits[(key >> shift) & 0xF];
        header += '-';
    }
    return header + Scrambled(strings, key);
}

// Each reply line unscrambled with the key; "-" for a line without scrambled text.
std::vector<Strings> Decoded(const TextString& reply, uint16_t key = kKey) {
    std::vector<Strings> lines;
    std::string text = reply.GetText();
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        EXPECT_NE(end, std::string::npos) << text;
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.substr(0, 5), "FFFF ") << text;
        // A new request per line is enough: the seed travels in the text, so only the key has to
        // be known.
        FrelkCgiRequest request(kNow);
        request.SetKey(key);
        StringList strings;
        // A line with just the prefix is marked "-", to tell it from a scrambled empty list, which
        // gives no strings at all.
        if (line.size() == 5) {
            lines.push_back({"-"});
        } else {
            EXPECT_TRUE(request.Unscramble(line.substr(5), strings)) << line;
            lines.push_back(StringsOf(strings));
        }
        start = end + 1;
    }
    return lines;
}

// The host keeps field names in upper case and finds them in any case.
std::string UpperCase(const char* name) {
    TextString upper(name);
    upper.MakeUpper();
    return upper.GetText();
}

// Holds what the tests set up and inspect. It is kept apart from FakeLink because the extension is
// given a factory and gets a new link from each call, while this state has to outlast them.
struct GroupHost {
    bool refuseSignOn = false;
    std::map<std::string, Strings> fields;
    std::set<std::string> updatable;
    std::string signedOn;
    int disconnects = 0;
};

class FakeLink final : public FrelkCgiLink {
public:
    explicit FakeLink(GroupHost& host) : host(host) {}

    // On success the error text is "OK", not empty. On refusal signedOn keeps its old value.
    bool Connect(const char* address, int port, const char* group, const char* password,
                 TextString& error) override {
        if (host.refuseSignOn) {
            error = "Illegal groupname/password combination";
            return false;
        }
        host.signedOn =
            std::string(address) + ":" + std::to_string(port) + " " + group + "/" + password;
        error = "OK";
        return true;
    }
    // An unknown field reads as an empty list, not as a failure.
    std::unique_ptr<StringList> GetField(const char* name) override {
        const auto field = host.fields.find(UpperCase(name));
        return ListOf(field != host.fields.end() ? field->second : Strings());
    }
    bool CanUpdateField(const char* name) override {
        return host.updatable.count(UpperCase(name)) > 0;
    }
    // Stores without looking at updatable, so a forbidden change shows up in the tests if the
    // extension fails to ask CanUpdateField first.
    void SetField(std::unique_ptr<StringList> lines, const char* name) override {
        host.fields[UpperCase(name)] = StringsOf(*lines);
    }
    void Disconnect() override { ++host.disconnects; }

private:
    GroupHost& host;
};

class FakeRegistry final : public FrelkCgiRegistry {
public:
    // Only the exact name "shop" is known. Anything else throws, and the tests expect the
    // exception's text in the reply.
    void ReadEntry(const char* identifier, FrelkCgiHostEntry& entry) override {
        if (std::string(identifier) != "shop") {
            throw RegistryAccessException("Registry access error: no such key");
        }
        entry.host = "127.0.0.1";
        entry.port = 5600;
        entry.group = "Shop";
        entry.password = "Secret";
    }
};

class FrelkCgiTest : public ::testing::Test {
protected:
    FrelkCgiTest() {
        // The middle line is the password clause as a user would type it: the doubled quote stands
        // for one quote and the backslash with t for a tab. The password is thus o, a quote, k and
        // a tab, as goodToken spells it.
        host.fields["FRELKCGI_WEB"] = {"Welcome", "  password \"o\"\"k\\t\" ;", "Bye"};
        host.fields["BASKET"] = {"12 apples", "", "3 pears"};
        host.fields["PEARS"] = {"7"};
        host.updatable = {"BASKET"};
    }

    TextString Run(const char* command, const std::vector<std::string>& parameters) {
        std::vector<TextString> texts;
        for (const std::string& parameter : parameters) {
            texts.emplace_back(parameter.c_str());
        }
        TextString reply;
        // Handle returns true for refused requests as well; the refusal stands in the reply lines.
        EXPECT_TRUE(extension.Handle(command, texts, reply));
        return reply;
    }

    GroupHost host;
    FakeRegistry registry;
    // Declared after host and registry, which it works with, so it is built after them and
    // destroyed before them.
    FrelkCgiExtension extension{[this] { return std::make_unique<FakeLink>(host); }, registry,
                                [] { return kNow; }};
    const std::string goodToken = Token({"shop", "o\"k\t", "web"});
    const std::string wrongPassword = Token({"shop", "ok", "web"});
};

TEST(FrelkCgiCipherTest, ScrambledListsReadBackWithTheirKey) {
    // The empty list and the list of one empty string must stay different, and empty strings at
    // the end must not get lost.
    const std::vector<Strings> lists = {
        {}, {""}, {"OK"}, {"", "", ""}, {"12 apples", "3 kg \u2013 pears", "IR"}};
    for (const uint16_t key : {0x0000, 0x1234, 0x71E9, 0xFFFF}) {
        for (const Strings& list : lists) {
            FrelkCgiRequest request(kNow);
            request.SetKey(key);
            StringList back;
            ASSERT_TRUE(request.Unscramble(Scrambled(list, key), back)) << key;
            EXPECT_EQ(StringsOf(back), list) << key;
        }
    }
    // Two seed bytes and the trailer; the digits as a page's own code computes them.
    EXPECT_EQ(Scrambled({}), "BC7E9E59");
    FrelkCgiRequest request(kNow);
    request.SetKey(kKey);
    TextString first, second;
    // "OK" takes three bytes more than the empty list, seven instead of four: its two characters
    // and one byte besides.
    request.Scramble(*ListOf({"OK"}), first);
    // The same content as the first literal, from the same request as "OK": the seed is now 1797
    // and every byte differs.
    request.Scramble(*ListOf({}), second);
    EXPECT_EQ(first.GetView(), "BC7E9840F3D6CE");
    EXPECT_EQ(second.GetView(), "1797C2F3") << "each text draws a new seed";
}

TEST(FrelkCgiCipherTest, TextsWithoutTheTrailerAreRejected) {
    // The rejected texts are too short, lack the last byte, have one byte too many, or were
    // scrambled with another key.
    const std::string good = Scrambled({"a", "b"});
    const std::vector<std::string> bad = {
        "", "1", "17", good.substr(0, good.size() - 2), good + "00", Scrambled({"a"}, 0x4321)};
    for (const std::string& text : bad) {
        FrelkCgiRequest request(kNow);
        request.SetKey(kKey);
        StringList strings;
        // A failed read must also empty the list, or a caller could take old strings for the new
        // input.
        strings.AddString("left over");
        EXPECT_FALSE(request.Unscramble(text, strings)) << text;
        EXPECT_TRUE(strings.IsEmpty()) << text;
    }
    // Other characters count for nothing inside their pair; a lone last one reads as 0.
    const std::vector<std::pair<std::string, std::string>> hexCases = {
        {"4a5", std::string("\x4a\x00", 2)},
        {"x4G5z", std::string("\x04\x05\x00", 3)},
        {"fF00", std::string("\xff\x00", 2)}};
    for (const auto& [hexText, bytes] : hexCases) {
        TextString decoded;
        DecodeHexPairs(hexText, decoded);
        EXPECT_EQ(decoded.GetView(), bytes) << hexText;
    }
}

TEST(FrelkCgiCipherTest, TheTokenHeaderCarriesTheKeyAndThePayloadTheNames) {
    FrelkCgiRequest request(kNow);
    ASSERT_TRUE(request.ReadToken(Token({"shop", "pw", "Web_Page"})));
    EXPECT_EQ(request.GetKey(), kKey);
    EXPECT_EQ(request.identifier.GetView(), "shop");
    EXPECT_EQ(request.tokenPassword.GetView(), "pw");
    // The page name is put in upper case behind a fixed prefix, which keeps a token from naming
    // just any field of the group.
    EXPECT_EQ(request.controlFieldName.GetView(), "FRELKCGI_WEB_PAGE");

    // A character that is no digit leaves the key to the other three: "G134" reads as 0x134.
    std::string token = Token({"x"}, 0x134);
    // Key 0x134 gives the header "Z4-3-1-0-", so position 7 holds the highest digit, a 0. With G
    // counting as 0 the key is unchanged and the names can still be read.
    token[7] = 'G';
    FrelkCgiRequest partial(kNow);
    ASSERT_TRUE(partial.ReadToken(token));
    EXPECT_EQ(partial.GetKey(), 0x134);
    EXPECT_EQ(partial.identifier.GetView(), "x");
    // Names left out at the end are empty, and the token is accepted all the same.
    EXPECT_TRUE(partial.tokenPassword.IsEmpty());
    EXPECT_EQ(partial.controlFieldName.GetView(), "FRELKCGI_");

    FrelkCgiRequest tooShort(kNow);
    // A header with nothing after it is refused and leaves no valid key, although its four digits
    // are all there.
    EXPECT_FALSE(tooShort.ReadToken("Z4-3-2-1-"));
    EXPECT_FALSE(tooShort.IsKeyValid());
}

TEST_F(FrelkCgiTest, QueryAnswersTheControlFieldsResultLinesToItsPassword) {
    // Query replies with two lines, the status and then the control field's lines without the
    // password clause. When the password is wrong the second line is an empty list.
    EXPECT_EQ(Decoded(Run("Query", {goodToken})),
              (std::vector<Strings>{{"OK"}, {"Welcome", "Bye"}}));
    // The group is signed on to with the registry's password; the one in the token is compared
    // with the clause alone.
    EXPECT_EQ(host.signedOn, "127.0.0.1:5600 Shop/Secret");
    EXPECT_EQ(host.disconnects, 1);
    EXPECT_EQ(Decoded(Run("Query", {wrongPassword})),
              (std::vector<Strings>{{"Illegal Password"}, {}}));

    // Without a clause only the empty password passes; a later clause wins over an earlier.
    host.fields["FRELKCGI_OPEN"] = {"all"};
    EXPECT_EQ(Decoded(Run("Query", {Token({"shop", "", "open"})})),
              (std::vector<Strings>{{"OK"}, {"all"}}));
    EXPECT_EQ(Decoded(Run("Query", {Token({"shop", "x", "open"})}))[0],
              Strings{"Illegal Password"});
    // The keyword is found in any case and the spaces around the password are dropped. The third
    // line has no semicolon, so it is no clause and is returned as a result line.
    host.fields["FRELKCGI_OPEN"] = {"PassWord first;", "password  second ;", "password third"};
    EXPECT_EQ(Decoded(Run("Query", {Token({"shop", "second", "open"})})),
              (std::vector<Strings>{{"OK"}, {"password third"}}));
}

TEST_F(FrelkCgiTest, RefusedRequestsSayWhy) {
    // Too short for a key: no line carries scrambled text.
    EXPECT_EQ(Run("Query", {"Z4-3-2-1-"}).GetView(), "FFFF \nFFFF \n");
    EXPECT_EQ(Run("Get", {}).GetView(), "FFFF \n");
    EXPECT_EQ(Run("Set", {"short"}).GetView(), "FFFF \n");
    // Without a key these requests end before any connection is made.
    EXPECT_EQ(host.disconnects, 0);

    std::string broken = goodToken;
    // Two digits are one byte, so the trailer is cut while the header stays whole. The key is
    // known, and the refusal can be scrambled.
    broken.resize(broken.size() - 2);
    EXPECT_EQ(Decoded(Run("Query", {broken})), (std::vector<Strings>{{"Illegal Access"}, {}}));
    EXPECT_EQ(Decoded(Run("Get", {Token({"nobody", "", "web"})})),
              (std::vector<Strings>{{"Registry access error: no such key"}}));
    host.refuseSignOn = true;
    EXPECT_EQ(Decoded(Run("Set", {goodToken, Scrambled({"BASKET", "x"})})),
              (std::vector<Strings>{{"Illegal groupname/password combination"}}));
}

TEST_F(FrelkCgiTest, GetReadsTheNamedFieldsInOrder) {
    // Each line starts with the name as it was asked for, "pears" and not "PEARS". The empty name
    // is skipped, and the unknown field gets a line with its name alone.
    EXPECT_EQ(Decoded(Run("Get", {goodToken, Scrambled({"pears", "", "BASKET", "NONE"})})),
              (std::vector<Strings>{
                  {"OK"}, {"pears", "7"}, {"BASKET", "12 apples", "", "3 pears"}, {"NONE"}}));
    // Four names were asked for over a single connection.
    EXPECT_EQ(host.disconnects, 1);
    std::string noTrailer = Scrambled({"pears"});
    noTrailer.resize(noTrailer.size() - 2);
    EXPECT_EQ(Decoded(Run("Get", {goodToken, noTrailer})),
              (std::vector<Strings>{{"Illegal input data"}}));
    // The token's password is checked as for Query.
    EXPECT_EQ(Decoded(Run("Get", {wrongPassword, Scrambled({"pears"})})),
              (std::vector<Strings>{{"Illegal Password"}}));
}

TEST_F(FrelkCgiTest, SetChangesOnlyFieldsTheHostLetsChange) {
    // The first string names the field and the rest become its lines, so the empty one at the end
    // is stored as a line.
    EXPECT_EQ(Decoded(Run("Set", {goodToken, Scrambled({"BASKET", "1 plum", ""})})),
              (std::vector<Strings>{{"OK"}}));
    EXPECT_EQ(host.fields["BASKET"], (Strings{"1 plum", ""}));

    EXPECT_EQ(Decoded(Run("Set", {goodToken, Scrambled({"PEARS", "8"})})),
              (std::vector<Strings>{{"Update of external field 'PEARS' not allowed"}}));
    EXPECT_EQ(host.fields["PEARS"], Strings{"7"});
    EXPECT_EQ(Decoded(Run("Set", {wrongPassword, Scrambled({"BASKET", "stolen"})})),
              (std::vector<Strings>{{"Illegal Password"}}));
    EXPECT_EQ(Decoded(Run("Set", {goodToken, "0102"})),
              (std::vector<Strings>{{"Illegal input data"}}));
    EXPECT_EQ(host.fields["BASKET"], (Strings{"1 plum", ""}));
    // Each of the four requests signed on and was disconnected once, the three refused ones
    // included.
    EXPECT_EQ(host.disconnects, 4);
}

TEST_F(FrelkCgiTest, TheParameterTextIsSplitAndDecoded) {
    TextString command;
    std::vector<TextString> parameters;
    // A plus sign becomes a space and %41 an A. An escape that is cut short or has no hex digits
    // stays as it is, and an empty parameter keeps its place.
    CgiExchange::SplitParameters("Get&a%41+b&&%4&%zz%4a", command, parameters);
    EXPECT_EQ(command.GetView(), "Get");
    ASSERT_EQ(parameters.size(), 4u);
    EXPECT_EQ(parameters[0].GetView(), "aA b");
    EXPECT_EQ(parameters[1].GetView(), "");
    EXPECT_EQ(parameters[2].GetView(), "%4");
    EXPECT_EQ(parameters[3].GetView(), "%zzJ");

    TextString response;
    // A token consists of letters, digits and dashes, so it needs no escaping here.
    CgiExchange::Respond(extension, "Query&" + goodToken, response);
    EXPECT_EQ(response.GetView().substr(0, 28), "Content-Type: text/plain\r\n\r\n");
    CgiExchange::Respond(extension, "Delete&" + goodToken, response);
    // The whole text is compared, which also shows that the response before it was replaced and
    // not added to.
    EXPECT_EQ(response.GetView(),
              "Status: 400 Bad Request\r\nContent-Type: text/plain\r\n\r\nUnknown command\n");
}

}  // namespace
