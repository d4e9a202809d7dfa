/*
 * Checks that the window registry makes a window on demand through a creator stored under its
 * name, hands back the same object while that lives, and calls the creator again once it has been
 * destroyed. The creator's side keeps ownership.
 */
#include "platform/windowregistry.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(WindowRegistryCreator, CreatesOnceThenFindsTheOpenWindow) {
    auto& registry = veld::WindowRegistry::Instance();
    const QString name = QStringLiteral("frmCreatorTest");
    EXPECT_EQ(registry.FindOrCreate(name), nullptr); // no creator, nothing open

    std::unique_ptr<QObject> made;
    int calls = 0;
    registry.SetCreator(name, [&] {
        ++calls;
        made = std::make_unique<QObject>();
        return made.get();
    });
    QObject* first = registry.FindOrCreate(name);
    ASSERT_NE(first, nullptr);
    // The creator leaves the object unnamed, so the registry must have named it.
    EXPECT_EQ(first->objectName(), name);
    EXPECT_TRUE(registry.IsLoaded(name));
    EXPECT_EQ(registry.FindOrCreate(name), first);
    EXPECT_EQ(calls, 1);

    made.reset(); // the window closes: it drops out and the next call makes a new one
    EXPECT_FALSE(registry.IsLoaded(name));
    EXPECT_NE(registry.FindOrCreate(name), nullptr);
    EXPECT_EQ(calls, 2);
    // The stored lambda refers to locals of this test, so it must be removed before they go.
    registry.SetCreator(name, {});
    made.reset();
    EXPECT_EQ(registry.FindOrCreate(name), nullptr);
}

} // namespace
