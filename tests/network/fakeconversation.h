/*
 * Stands in for a chat room window and a combat window in one object, so calls made through either
 * interface land in the log in the order they came. The void overrides turn their arguments into a
 * line of text and pass it to Note. The getters log nothing and answer from fields, which a test
 * can set beforehand, except the room name, fixed at construction.
 */
#pragma once
// A chat room for handler tests: it records what the handlers hand it (lines,
// combat calls, macro events) in the test's shared log.

#include "core/windowinterfaces.h"
#include "tests/core/fakewindows.h"

namespace veldtest {

class FakeConversation : public FakeWindow,
                         public veld::ChatRoomConversation,
                         public veld::CombatWindow {
public:
    FakeConversation(QString label, QString room, QStringList* log)
        : FakeWindow(veld::kFrmChatRoom, std::move(label), log), invites(MakeList("invites")),
          m_room(std::move(room)) {}

    QString ChatRoomName() const override { return m_room; }
    void AddRTFMessage(const QString& sName, const QString& sRTF) override {
        Note(QStringLiteral("line [") + sName + QStringLiteral("] ") + sRTF);
    }
    clsCharacter* m_oCharTalking() const override { return talking; }
    void RefreshStats() override { Note(QStringLiteral("refresh")); }
    void UpdateItemMacros() override { Note(QStringLiteral("item macros")); }
    // A null character is logged as "nobody", so an event without a speaker can be told from one
    // with.
    void FireAnEvent(const QString& sExpression, clsCharacter* oChar) override {
        Note(QStringLiteral("event ") + sExpression + QStringLiteral(" as ") +
             (oChar ? oChar->sName : QStringLiteral("nobody")));
    }
    // Handed out by reference, so what a handler changes shows in the public field.
    veld::KeyedList& lstInvites() override { return invites; }
    // The number and the font are dropped; only the text can be checked.
    void AddChatLine(const QString& text, long, const QFont&) override {
        Note(QStringLiteral("chat ") + text);
    }
    void RemoveParticipant(const QString& playerLine) override {
        Note(QStringLiteral("participant out ") + playerLine);
    }
    bool AutoInviteNewPlayers() const override { return autoInvite; }

    void BeginCombat(int n) override { Note(QStringLiteral("begin %1").arg(n)); }
    void NextRound() override { Note(QStringLiteral("next")); }
    void EndCombat() override { Note(QStringLiteral("end")); }
    void CharInit(const QString& guid, int n) override {
        Note(QStringLiteral("init %1 %2").arg(guid).arg(n));
    }
    void SelectInit(const QString& guid, bool on) override {
        // The bool is written as a number: guid "g1" switched on gives "select g1 1", off "select
        // g1 0".
        Note(QStringLiteral("select %1 %2").arg(guid).arg(on));
    }

    FakeKeyedList invites;
    // Borrowed, not deleted here: it must outlive its use by the handlers.
    clsCharacter* talking = nullptr;
    bool autoInvite = false;

private:
    QString m_room;
};

} // namespace veldtest
