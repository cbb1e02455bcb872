package com.quendar.orvik.host.output;

import com.quendar.orvik.host.schema.FrameLine;
import com.quendar.orvik.host.values.Expectations;
import com.quendar.orvik.host.values.Verdict;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.EOFException;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.Channels;
import java.nio.channels.FileChannel;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.util.zip.GZIPInputStream;

/**
 * The summary of a run whose process died before it wrote one, after the
 * report's last whole line. A gzip report cut at a line is no stream to add
 * to: its lines and the summary are written anew under a temporary name,
 * then renamed.
 */
final class AddedSummary {
    private AddedSummary() {}

    // Through the channel given, left open: closing another one on the file would let go of its lock.
    static void append(FileChannel channel, Path file, Verdict verdict, String reason,
            Expectations.Expected expected) throws IOException {
        if (!file.getFileName().toString().endsWith(".gz")) {
            long whole = channel.size();
            ByteBuffer block = ByteBuffer.allocate(8192);
            search:
            while (whole > 0) {
                long from = Math.max(0, whole - block.capacity());
                block.clear().limit((int) (whole - from));
                while (block.hasRemaining() && channel.read(block, from + block.position()) >= 0) {}
                for (int i = block.position() - 1; i >= 0; i--) {
                    if (block.get(i) == '\n') {
                        whole = from + i + 1;
                        break search;
                    }
                }
                whole = from;
            }
            channel.truncate(whole);
            int frames = FrameLine.count(Channels.newInputStream(channel.position(0)), whole);
            channel.position(whole);
            Report.resumed(channel, file, false, whole, null, 0, frames, expected).summaryWithoutFrames(verdict, reason);
            return;
        }
        ByteArrayOutputStream text = new ByteArrayOutputStream();
        try {
            new GZIPInputStream(Channels.newInputStream(channel.position(0))).transferTo(text);
        } catch (EOFException e) {
            // where the run died: what came before is whole up to its last line
        }
        byte[] lines = text.toByteArray();
        int whole = lines.length;
        while (whole > 0 && lines[whole - 1] != '\n') whole--;
        Path temporary = file.resolveSibling(AtomicFile.temporaryName(file.getFileName().toString()));
        try {
            int frames = FrameLine.count(new ByteArrayInputStream(lines), whole);
            try (Report report = Report.resumed(FileChannel.open(temporary, StandardOpenOption.CREATE_NEW,
                    StandardOpenOption.WRITE), temporary, true, 0, lines, whole, frames, expected)) {
                report.summaryWithoutFrames(verdict, reason);
            }
            Files.move(temporary, file, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        } finally {
            Files.deleteIfExists(temporary);
        }
    }
}
