// Writes the committed seed corpora and the regression inputs of the fuzz targets:
//   qrvn_fuzz_seeds <fuzz folder>
// The seeds are real inputs: files the program writes, replies the reference services give,
// requests the program sends. Regression inputs are the faults found so far, one file each.
#include "Envelope.h"
#include "Gbk.h"
#include "IniFile.h"
#include "TemplateStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <json/json.h>
#include <zip.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

QString g_root;

void Put(const char* kind, const char* target, const char* name, const QByteArray& bytes)
{
    const QString folder = g_root + u'/' + QLatin1String(kind) + u'/' + QLatin1String(target);
    QDir().mkpath(folder);
    QFile file(folder + u'/' + QLatin1String(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s/%s\n", target, name);
}

void Seed(const char* target, const char* name, const QByteArray& bytes)
{
    Put("corpus", target, name, bytes);
}

void Regression(const char* target, const char* name, const QByteArray& bytes)
{
    Put("regressions", target, name, bytes);
}

QByteArray Bytes(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray kBom = "\xEF\xBB\xBF";

QByteArray Utf16(const QString& text, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        out.append(littleEndian ? low : high);
        out.append(littleEndian ? high : low);
    }
    return out;
}

// A zip archive written entry by entry: (name, content, Unix mode or 0 for a Windows entry).
QByteArray Zip(const std::vector<std::tuple<QByteArray, QByteArray, int>>& entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.zip");
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, content, mode] : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_RAW);
        if (mode != 0)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(0100000 | mode) << 16);
        else
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_DOS, 0x20);
    }
    zip_close(archive);
    return ReadAll(path);
}

void IniSeeds()
{
    QTemporaryDir dir;
    TemplateStore store;
    store.Load(dir.path());
    TemplateStore::SaveList(dir.path(), TemplateStore::kCustomFile, TemplateStore::kCustomSection,
                            {u"北京+主词+酒店"_qs, QString(), u"主词+哪家便宜"_qs});
    const QByteArray templates = ReadAll(dir.filePath(TemplateStore::kTemplateFile));
    const QByteArray custom = ReadAll(dir.filePath(TemplateStore::kCustomFile));
    const QByteArray askWords = ReadAll(dir.filePath(TemplateStore::kAskWordsFile));
    const QByteArray normalWords = ReadAll(dir.filePath(TemplateStore::kNormalWordsFile));
    const QByteArray handEdited = Gbk::Encode(
        u"; 手改的文件\r\n\r\n[ customwords ]\r\n 1 = \"主词+价格\" \r\n2='免费+主词'\r\n"
        u"2=重复的键\r\nno equals sign\r\n3=\r\n[Other]\n1=x\n4=地域+主词"_qs);
    for (const char* target : {"ini_file", "numbered_list"}) {
        Seed(target, "template.ini", templates);
        Seed(target, "custom_template.ini", custom);
        Seed(target, "askwords_list.ini", askWords);
        Seed(target, "normalwords_list.ini", normalWords);
        Seed(target, "hand-edited.ini", handEdited);
        Seed(target, "utf8-bom.ini", kBom + u"[CustomWords]\r\n1=主词+怎么样\r\n"_qs.toUtf8());
        Seed(target, "utf16le-bom.ini", Utf16(u"[CustomWords]\r\n1=主词+推荐\r\n"_qs, true));
    }
    // Two files joined: the second one's byte-order mark starts a line in the middle.
    Regression("ini_file", "mark-inside-joined-files",
               kBom + QByteArray("[A]\r\n1=x\r\n") + kBom + QByteArray(" [Sg]\r\n1=y\r\n"));
    Regression("ini_file", "no-break-space-before-section",
               kBom + u"[A]\r\n1=x\r\n\u00A0[Sg]\r\n1=y\r\n"_qs.toUtf8());
}

void KeywordSeeds()
{
    const QString keywords = u"手机\r\n电脑, 平板\r\n  空调  \r\n\r\n\"冰箱\"\r\n"_qs;
    Seed("keyword_import", "gbk.txt", Gbk::Encode(keywords));
    Seed("keyword_import", "utf8-bom.txt", kBom + keywords.toUtf8());
    Seed("keyword_import", "utf8.txt", keywords.toUtf8());
    Seed("keyword_import", "lf-only.txt", QString(keywords).remove(u'\r').toUtf8());
    Seed("keyword_import", "utf16le.txt", Utf16(keywords, true));
    Seed("keyword_import", "utf16be.txt", Utf16(keywords, false));
    Seed("keyword_import", "zero-byte.txt", QByteArray("abc\r\n\0def", 9));
    Regression("keyword_import", "lone-lead-byte", QByteArray("\xCA"));
    Regression("keyword_import", "lead-byte-before-line-feed", QByteArray("a\xCA\nb"));
}

std::string SignInReplyText(const std::string& nonce)
{
    Json::Value reply(Json::objectValue);
    reply["time"] = Envelope::EncryptToHex(Envelope::REPLY_TIME_KEY, nonce);
    reply["truename"] = "演示用户";
    reply["comname"] = "Morvik";
    reply["score"] = "100";
    reply["servertime"] = "2014-05-06 09:03:08";
    reply["jointime"] = "2013-01-01 00:00:00";
    reply["levelname"] = "普通会员";
    return Json::FastWriter().write(reply);
}

void OnlineSeeds()
{
    const std::string nonce = Envelope::Md5HexUpper("2014-05-06 09:03:07");
    const std::string replyText = SignInReplyText(nonce);
    const std::string reply = Envelope::EncryptToHex(Envelope::ACCOUNT_KEY, replyText);
    const Envelope::SignInPayload payload = Envelope::BuildSignInPayloadAt(
        u"demo", u"E10ADC3949BA59ABBE56E057F20F883E", "2014-05-06 09:03:07");

    Seed("envelope", "sign-in-payload", Bytes(payload.text));
    Seed("envelope", "sign-in-reply", Bytes(reply));
    Seed("envelope", "form-text", Bytes("QQ：10000 a+b%7E"));

    // First byte even: the reply as sent; odd: the deciphered text.
    Seed("signin_reply", "reply", QByteArray(1, 0) + Bytes(reply));
    Seed("signin_reply", "reply-text", "\x03" + Bytes(replyText));
    Seed("signin_reply", "refused",
         QByteArray("\x00"
                    "404",
                    4));
    Seed("signin_reply", "error-page", QByteArray("\x00<html>502 Bad Gateway</html>", 29));
    Regression("signin_reply", "nested-1000-deep",
               "\x01" + QByteArray(1000, '[') + QByteArray("\"servertime\"\"time\""));

    const std::string start = "{\"startid\":\"42\",\"status\":\"1\"}";
    Seed("notice_feedback_reply", "start-reply",
         Bytes(Envelope::EncryptToHex(Envelope::NOTICE_KEY, start)));
    Seed("notice_feedback_reply", "start-text", Bytes(start));
    Seed("notice_feedback_reply", "accepted", "200");
    Seed("notice_feedback_reply", "accepted-with-line-feed", "200\n");

    Seed("update_reply", "nothing", "{\"status\":\"0\"}\n");
    Seed("update_reply", "offered",
         "{\"appname\":\"QRVNassistant\",\"canupdate\":\"1\",\"newversion\":\"1.0.3.0\",\"status\":"
         "\"1\",\"updateurl\":\"http://127.0.0.1:18080/packages/QRVN_1.0.3.0.zip\"}\n");
    Seed("update_reply", "forced", "{\"canupdate\":\"0\",\"status\":\"1\"}\n");
    Seed("update_reply", "not-found", "404");
    Regression("update_reply", "nested-1000-deep", QByteArray(1000, '[') + "\"status\"");
    Regression("update_reply", "text-after-the-object", "{\"status\":\"1\"}<!--dbg-->");

    // Route byte, query string, line feed, body.
    const auto request = [](char route, const std::string& query, const std::string& body) {
        return QByteArray(1, route) + Bytes(query) + '\n' + Bytes(body);
    };
    const std::string startText = Envelope::BuildTemplatePayload(
        Envelope::kStartTemplate,
        {"00:11:22:33:44:55", "00:11:22:33:44:55", "2014-05-06 09:03:07", "1.0.2.0", "18"});
    const std::string exitText = Envelope::BuildTemplatePayload(
        Envelope::kExitTemplate,
        {"00:11:22:33:44:55", "00:11:22:33:44:55", "2014-05-06 10:03:07", "1", "18"});
    const std::string feedbackText =
        "{\"appid\":\"18\",\"appversion\":\"1.0.2.0\",\"contact\":\"QQ%EF%BC%9A10000\","
        "\"content\":\"%E4%BD%A0%E5%A5%BD\",\"cpu\":\"x86\",\"memory\":\"8GB\",\"os\":\"Debian+"
        "64\","
        "\"password\":\"00:11:22:33:44:55\",\"time\":\"D41D8CD98F00B204E9800998ECF8427E\","
        "\"username\":\"00:11:22:33:44:55\"}\n";
    Seed("services_request", "sign-in",
         request(0, "",
                 "act=login&code=" + Envelope::EncryptToHex(Envelope::ACCOUNT_KEY, payload.text)));
    Seed("services_request", "start-report",
         request(1, "act=applogin&code=" + Envelope::EncryptToHex(Envelope::NOTICE_KEY, startText),
                 ""));
    Seed("services_request", "end-report",
         request(1, "act=appexit&code=" + Envelope::EncryptToHex(Envelope::NOTICE_KEY, exitText),
                 ""));
    Seed(
        "services_request", "feedback",
        request(2, "do=universal_opinion",
                "act=opinion&code=" + Envelope::EncryptToHex(Envelope::ACCOUNT_KEY, feedbackText)));
    Seed("services_request", "update-check",
         request(3, "appid=18&appversion=1.0.2.0&ischeck=1", ""));
    Seed("services_request", "site-page", request(4, "act=register", ""));
    Regression("services_request", "feedback-nested-1000-deep",
               request(2, "do=universal_opinion",
                       "act=opinion&code=" +
                           Envelope::EncryptToHex(Envelope::ACCOUNT_KEY,
                                                  std::string(1000, '[') + "\"content\"")));
}

void DownloadSeeds()
{
    Seed("http_header", "reference-server",
         "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nConnection: close\r\nContent-Length: 4\r\n"
         "Content-Type: application/zip\r\nKeep-Alive: timeout=5, max=5\r\n\r\nPK\x03\x04");
    Seed("http_header", "lower-case-length", "HTTP/1.0 200\r\ncontent-length:17\r\n\r\n");
    Seed("http_header", "redirect",
         "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n");
    Seed("http_header", "no-length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nbody");
    Regression("http_header", "code-word-in-a-later-line",
               "HTTP/1.1\r\nContent-Length: 200\r\n\r\n" + QByteArray(200, 'x'));
    Regression("http_header", "200-OK-in-a-later-line",
               "HTTP/1.1 404 Not Found\r\nX-Note: 200 OK\r\nContent-Length: 3\r\n\r\nabc");

    Seed("update_txt", "one-path", Gbk::Encode(u"/home/u/文档/QRVN\\download/QRVN_1.0.3.0.zip"_qs));
    Seed("update_txt", "two-lines", "/a/p1.zip\n/a/p2.zip\n");
    Seed("update_txt", "crlf", "/a/p1.zip\r\n\r\n/a/p2.zip");
    Regression("update_txt", "lone-lead-byte", "\xCA");
    Regression("update_txt", "path-ending-in-lead-byte", "C:/pkg\xCA");

    Seed("zip_extract", "package",
         Zip({{"QRVNassistant", "#!/bin/sh\n", 0755},
              {"skin/", "", 0755},
              {"skin/top_close.png", "png", 0644},
              {"QRVN.db", "db", 0644}}));
    Seed("zip_extract", "windows-package",
         Zip({{"QRVNassistant", "program", 0}, {"skin\\a.png", "a", 0}}));
    Seed("zip_extract", "gbk-name", Zip({{Gbk::Encode(u"升级/说明.txt"_qs), "text", 0644}}));
    Seed("zip_extract", "escaping", Zip({{"a.txt", "a", 0644}, {"../b.txt", "b", 0644}}));
    Regression("zip_extract", "resource-name-folder", Zip({{":d/", "", 0755}}));
    Regression("zip_extract", "resource-name-file",
               Zip({{"a.txt", "a", 0644}, {":d/x.txt", "x", 0644}}));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qrvn_fuzz_seeds <fuzz folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    IniSeeds();
    KeywordSeeds();
    OnlineSeeds();
    DownloadSeeds();
    return 0;
}
