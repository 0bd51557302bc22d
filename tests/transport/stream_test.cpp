/*
 * Checks how FlushInput empties a scripted stream, and what a CStreamCF answers between Init and
 * any Connect.
 */
#include "scripted_stream.h"

#include "transport/stream_cf.h"

#include <gtest/gtest.h>

using transport_test::ScriptedStream;

TEST(Stream, FlushInputReadsInChunksUntilNothingIsLeft)
{
    // Only a read that brings nothing ends the flush. The short read of 904 bytes is therefore
    // followed by a fourth, and an empty stream is still asked once.
    const std::pair<size_t, std::vector<int64_t>> cases[] = {
        {0, {2048}},
        {5000, {2048, 2048, 2048, 2048}},  // 2048, 2048, 904 bytes, then nothing
    };
    for (const auto& [buffered, asked] : cases) {
        SCOPED_TRACE(buffered);
        ScriptedStream stream;
        if (buffered) stream.arrivals.push_back(std::string(buffered, 'x'));
        EXPECT_FALSE(stream.FlushInput());
        EXPECT_EQ(stream.readSizes, asked);
        EXPECT_TRUE(stream.arrivals.empty());
    }
}

TEST(Stream, NewSocketStreamIsIdleAndDisposesWithoutConnecting)
{
    auto* stream = new CStreamCF;
    stream->Init(nullptr, nullptr, nullptr);
    EXPECT_TRUE(stream->Disconnected());
    EXPECT_FALSE(stream->Connected());
    EXPECT_FALSE(stream->Result());
    EXPECT_FALSE(stream->Release());
    // Calls that need a connection are refused with an error of their own, while the queries above
    // report a clean idle state.
    EXPECT_EQ(stream->Write("x", 1), kStreamParameterError);
    EXPECT_EQ(stream->EnableSSL(), kStreamParameterError);
    transport::SSLPeerID none;
    EXPECT_EQ(stream->GetSSLPeerID(&none), kStreamParameterError);
    stream->Dispose();
}
