// What the portal service answers, apart from HTTP: the checks of a request
// in order, the user list and its failures.

#include "suite/portal/PortalService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace portal;
using ::testing::HasSubstr;

// The request every test starts from. Tests rewrite it with find and replace on "zh_TW" and
// "VXDEMO", so both must stay in it; otherwise find yields npos and replace throws
// std::out_of_range.
const std::string kRequest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     <Authentication user=\"DS\" password=\"\"/>"
    "     <Connection application=\"TARVO\" source=\"\"/>     <Organization name=\"VXDEMO\"/>     <Locale "
    "language=\"zh_TW\"/>   </Access>   <RequestContent/> </Request>";

// Builds a request that passes every check made before the body is read, so a test that changes
// one field sees only that field's refusal. The braces fill method, path, content type, SOAP
// action and body, in that order.
THttpRequest UsersRequest(std::string body = kRequest) {
    return {"POST", "/portal/ws", "text/xml; charset=utf-8", "\"PORTAL.getAllUser\"", std::move(body)};
}

// Answers VXDEMO with two users named in the language asked, and no other organization.
std::optional<std::vector<TPortalUser>> DemoUsers(const std::string& organization, TPortalLanguage language) {
    // Only the exact name "VXDEMO" is served. AnswerRequest turns the nullopt for any other name
    // into status code 1 inside an HTTP 200 answer.
    if (organization != "VXDEMO") return std::nullopt;
    // Traditional gets its own suffix so the first test can see which language reached the lookup;
    // Simplified and English share one.
    const std::string suffix = language == TPortalLanguage::Traditional ? "-TW" : "-other";
    // The second user's id and name hold <, & and double quotes to show the escaping. The expected
    // body has &lt;, &amp; and &quot;, while > is left as it is.
    return std::vector<TPortalUser>{{"P01", "Zhang" + suffix}, {"P<2>", "Li & \"Wu\""}};
}

TEST(PortalServiceTest, ListsTheUsersOfTheOrganizationInTheLanguageAsked) {
    const THttpAnswer answer = AnswerRequest(UsersRequest(), DemoUsers);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><Status code=\"0\" Description=\"OK\"/><Records>"
              "<Record><Field name=\"Id\" value=\"P01\"/><Field name=\"Name\" value=\"Zhang-TW\"/></Record>"
              "<Record><Field name=\"Id\" value=\"P&lt;2>\"/><Field name=\"Name\" value=\"Li &amp; &quot;Wu&quot;\"/>"
              "</Record></Records></Response>");
    // The log note names the requesting user and the organization and counts the users, none of
    // which the answer body names.
    EXPECT_EQ(answer.logNote, "user \"DS\", organization \"VXDEMO\": 2 users");
}

TEST(PortalServiceTest, TheLocaleChoosesTheLanguage) {
    const struct {
        const char* locale;
        TPortalLanguage language;
    } cases[] = {{"zh_CN", TPortalLanguage::Simplified}, {"zh_TW", TPortalLanguage::Traditional},
                 {"ch_US", TPortalLanguage::English}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        std::string body = kRequest;
        // 5 is the length of "zh_TW", which each case replaces whole.
        body.replace(body.find("zh_TW"), 5, c.locale);
        EXPECT_EQ(ParseUsersRequest(body).language, c.language);
    }
}

TEST(PortalServiceTest, AnOrganizationThePortalDoesNotServeHasStatusCodeOne) {
    std::string body = kRequest;
    // 6 is the length of "VXDEMO"; the shorter "OTHER" still replaces it whole.
    body.replace(body.find("VXDEMO"), 6, "OTHER");
    const THttpAnswer answer = AnswerRequest(UsersRequest(body), DemoUsers);
    // The refusal lives in the XML status, not the HTTP status, and the quotes around the name are
    // escaped inside the attribute.
    EXPECT_EQ(answer.status, 200);
    EXPECT_THAT(answer.body, HasSubstr("<Status code=\"1\" Description=\"The portal does not serve organization "
                                       "&quot;OTHER&quot;\"/>"));
}

TEST(PortalServiceTest, AnUnreadableUserTableIsUnavailableWithoutItsDetails) {
    // The lookup fails by throwing rather than by returning nullopt, so AnswerRequest must catch
    // the exception and answer 503.
    const auto failing = [](const std::string&, TPortalLanguage) -> std::optional<std::vector<TPortalUser>> {
        throw std::runtime_error("disk I/O error in /srv/secret/VXSERVER.db");
    };
    const THttpAnswer answer = AnswerRequest(UsersRequest(), failing);
    EXPECT_EQ(answer.status, 503);
    EXPECT_THAT(answer.body, HasSubstr("The portal's user table cannot be read now"));
    // The path in the exception text must not reach the client.
    EXPECT_THAT(answer.body, ::testing::Not(HasSubstr("/srv/secret")));
    EXPECT_THAT(answer.logNote, HasSubstr("disk I/O error")) << "the service's log keeps the reason";
}

TEST(PortalServiceTest, BadRequestsAreAnsweredWithTheirStatusAndWhy) {
    // Copies the passing request and applies one change, so each case differs from it in exactly
    // one field.
    const auto with = [](auto change) {
        THttpRequest request = UsersRequest();
        change(request);
        return request;
    };
    // Makes such a change, one that replaces the whole body.
    const auto body = [](std::string text) { return [text](THttpRequest& r) { r.body = text; }; };
    const struct {
        const char* label;
        THttpRequest request;
        int status;
        const char* description;
    } cases[] = {
        {"wrong path", with([](THttpRequest& r) { r.path = "/"; }), 404, "No service at /"},
        {"GET", with([](THttpRequest& r) { r.method = "GET"; }), 405, "POST requests only, not GET"},
        {"no content type", with([](THttpRequest& r) { r.contentType = ""; }), 415, "must be XML"},
        {"form data", with([](THttpRequest& r) { r.contentType = "application/x-www-form-urlencoded"; }), 415,
         "must be XML"},
        {"another charset", with([](THttpRequest& r) { r.contentType = "text/xml; charset=GB2312"; }), 415,
         "must be UTF-8, not gb2312"},
        {"too large", with([](THttpRequest& r) { r.body.assign(kMaxBodySize + 1, ' '); }), 413, "larger than"},
        {"no action", with([](THttpRequest& r) { r.soapAction = ""; }), 400, "names no action"},
        {"unknown action", with([](THttpRequest& r) { r.soapAction = "PORTAL.dropAll"; }), 400,
         "Unknown action &quot;PORTAL.dropAll&quot;"},
        {"empty body", with(body("")), 400, "not XML"},
        {"not XML", with(body("<Request><Access>")), 400, "not XML"},
        {"not UTF-8", with(body("<Request>\xff</Request>")), 400, "not UTF-8"},
        {"another root", with(body("<Answer/>")), 400, "the root element is &quot;Answer&quot;"},
        {"no organization", with(body("<Request><Access><Locale language=\"zh_CN\"/></Access></Request>")), 400,
         "no organization"},
        {"unknown locale",
         with(body("<Request><Access><Organization name=\"VXDEMO\"/><Locale language=\"fr_FR\"/></Access></Request>")),
         400, "unknown locale &quot;fr_FR&quot;"},
        {"entity of a document type",
         with(body("<!DOCTYPE Request [<!ENTITY o \"VXDEMO\">]><Request><Access><Organization name=\"&o;\"/>"
                   "<Locale language=\"zh_CN\"/></Access></Request>")),
         200, "organization &quot;&amp;o;&quot;"},
    };
    // In the too-large case the body holds kMaxBodySize + 1 spaces, one byte over the limit. The
    // GB2312 charset comes back lowercased. The last case declares an entity in a DOCTYPE, which
    // is not expanded: the organization is read as the literal "&o;", DemoUsers does not serve it,
    // and the answer is a 200 whose description shows that name escaped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const THttpAnswer answer = AnswerRequest(c.request, DemoUsers);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_THAT(answer.body, HasSubstr(c.description));
        // A refusal repeats its HTTP status as the XML status code. A 200 carries code 0 or 1
        // instead, so it is not checked.
        if (c.status != 200) {
            EXPECT_THAT(answer.body, HasSubstr("<Status code=\"" + std::to_string(c.status) + "\""));
        }
    }
    // A refused method also reports "POST" in allow, the only method the service takes.
    EXPECT_EQ(AnswerRequest(with([](THttpRequest& r) { r.method = "PUT"; }), DemoUsers).allow, "POST");
}

}  // namespace
