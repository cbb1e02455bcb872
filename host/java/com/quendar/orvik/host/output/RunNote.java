package com.quendar.orvik.host.output;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.MappedByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;

/**
 * Where a run stands, for the process that started it (--gl): the frame it
 * is in, the report it writes and the frame whose line the report holds
 * back, in a small file the parent names in VARIABLE. The run keeps the file
 * mapped, so each is a store to memory, and a run that dies under a frame
 * leaves them for its parent to read.
 */
public final class RunNote {
    public static final String VARIABLE = "ORVIK_RUN_NOTE";
    /** The frame before init: EGL is being set up. */
    public static final int SETTING_UP = -1;
    private static final int SIZE = 4096;
    private static final int FRAME = 0;
    private static final int REPORT_LENGTH = 4;
    private static final int REPORT_ASKED = 8;
    private static final int HELD_FRAME = 12; // 0: none
    private static final int HELD_RENDERER_FRAME = 16;
    private static final int HELD_VERIFY = 20;
    private static final int HELD_NANOS = 24;
    private static final int HELD_CHECKED = 32;
    private static final int REPORT = 36;
    /** A note that keeps nothing: no parent asked for one. */
    public static final RunNote NONE = new RunNote(null);

    private final MappedByteBuffer map; // null: nobody asked

    private RunNote(MappedByteBuffer map) {
        this.map = map;
    }

    /** The note VARIABLE names, or one that keeps nothing. */
    public static RunNote fromEnvironment() {
        String file = System.getenv(VARIABLE);
        return file == null ? NONE : open(Path.of(file));
    }

    /** The note create made, to keep; one that keeps nothing when it cannot be opened. */
    public static RunNote open(Path file) {
        try (FileChannel channel = FileChannel.open(file, StandardOpenOption.READ, StandardOpenOption.WRITE)) {
            return new RunNote(channel.map(FileChannel.MapMode.READ_WRITE, 0, SIZE));
        } catch (IOException | IllegalArgumentException e) {
            // Without it a run that dies is told of without its frame.
            return NONE;
        }
    }

    /** A new note for a run to keep, or null where none can be made (a read-only /tmp). */
    public static Path create() {
        try {
            Path file = Files.createTempFile("orvik-run-", ".note");
            Files.write(file, ByteBuffer.allocate(SIZE).putInt(FRAME, SETTING_UP).array());
            return file;
        } catch (IOException e) {
            // The run goes on; should it die, its frame is not known.
            return null;
        }
    }

    /** The frame the run is in from now on: 0 for init, SETTING_UP before it. */
    public void frame(int frame) {
        if (map != null) map.putInt(FRAME, frame);
    }

    /** A frame that passed or was not checked, whose line the report has not written yet. */
    public record HeldFrame(int frame, int rendererFrame, long nanos, boolean verify, int checked) {}

    /** The report holds frame's line back; frame 0: it holds none. */
    public void held(int frame, int rendererFrame, long nanos, boolean verify, int checked) {
        if (map == null) return;
        map.putInt(HELD_RENDERER_FRAME, rendererFrame).putInt(HELD_VERIFY, verify ? 1 : 0).putLong(HELD_NANOS, nanos)
                .putInt(HELD_CHECKED, checked);
        map.putInt(HELD_FRAME, frame);
    }

    /** The report the run writes (null for none); not asked: one only for --html or --junit, removed after. */
    public void report(Path file, boolean asked) {
        if (map == null || file == null) return;
        byte[] name = file.toAbsolutePath().normalize().toString().getBytes(StandardCharsets.UTF_8);
        if (REPORT + name.length > SIZE) return;
        map.put(REPORT, name);
        map.putInt(REPORT_ASKED, asked ? 1 : 0);
        map.putInt(REPORT_LENGTH, name.length);
    }

    /** The frame a note says its run was in when it ended; UNKNOWN when there is no note to say. */
    public static final int UNKNOWN = Integer.MIN_VALUE;

    /**
     * What a note says once its run has ended: the frame it was in, its
     * report or null, and the frame whose line that report held back or null.
     */
    public record Read(int frame, Path report, boolean reportAsked, HeldFrame held) {}

    /** file null or not a note: nothing known. */
    public static Read read(Path file) {
        ByteBuffer note;
        try {
            note = ByteBuffer.wrap(file == null ? new byte[0] : Files.readAllBytes(file));
        } catch (IOException e) {
            note = ByteBuffer.allocate(0);
        }
        if (note.capacity() < SIZE) return new Read(UNKNOWN, null, false, null);
        int length = note.getInt(REPORT_LENGTH);
        if (length <= 0 || REPORT + length > SIZE) return new Read(note.getInt(FRAME), null, false, null);
        String report = new String(note.array(), REPORT, length, StandardCharsets.UTF_8);
        HeldFrame held = note.getInt(HELD_FRAME) > 0 ? new HeldFrame(note.getInt(HELD_FRAME),
                note.getInt(HELD_RENDERER_FRAME), note.getLong(HELD_NANOS), note.getInt(HELD_VERIFY) == 1,
                note.getInt(HELD_CHECKED)) : null;
        return new Read(note.getInt(FRAME), Path.of(report), note.getInt(REPORT_ASKED) == 1, held);
    }
}
