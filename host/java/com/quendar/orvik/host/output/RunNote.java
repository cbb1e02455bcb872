package com.quendar.orvik.host.output;

import com.quendar.orvik.host.values.Call;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.MappedByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;

/**
 * Where a run stands, for the process that started it (--gl): the frame and
 * the call it is in, the report it writes, and whether it has said its
 * verdict, in a small file the parent names in VARIABLE. The run keeps the file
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
    private static final int CALL = 12; // Call's ordinal + 1; 0: none yet
    private static final int SAID = 16;
    private static final int REASON_LENGTH = 20;
    private static final int REASON = 24;
    private static final int REASON_MAX = 1000; // bytes: a reason is a line
    private static final int REPORT = REASON + REASON_MAX;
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

    /** The call the run is in from now on. */
    public void call(Call call) {
        if (map != null) map.putInt(CALL, call.ordinal() + 1);
    }

    /** The run has written its summary and said its verdict, for this reason: an end by a signal after is its own. */
    public void said(String reason) {
        if (map == null) return;
        byte[] text = reason.getBytes(StandardCharsets.UTF_8);
        int length = Math.min(text.length, REASON_MAX);
        map.put(REASON, text, 0, length);
        map.putInt(REASON_LENGTH, length);
        map.putInt(SAID, 1);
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
     * What a note says once its run has ended: the frame and the call it
     * was in (null: none known), its report or null, and the reason of the
     * verdict it said, or null.
     */
    public record Read(int frame, Call call, Path report, boolean reportAsked, String said) {}

    /** file null or not a note: nothing known. */
    public static Read read(Path file) {
        ByteBuffer note;
        try {
            note = ByteBuffer.wrap(file == null ? new byte[0] : Files.readAllBytes(file));
        } catch (IOException e) {
            note = ByteBuffer.allocate(0);
        }
        if (note.capacity() < SIZE) return new Read(UNKNOWN, null, null, false, null);
        int callIndex = note.getInt(CALL) - 1;
        Call call = callIndex >= 0 && callIndex < Call.values().length ? Call.values()[callIndex] : null;
        int reasonLength = note.getInt(REASON_LENGTH);
        String said = note.getInt(SAID) != 1 ? null : reasonLength < 0 || reasonLength > REASON_MAX ? ""
                : new String(note.array(), REASON, reasonLength, StandardCharsets.UTF_8);
        int length = note.getInt(REPORT_LENGTH);
        if (length <= 0 || REPORT + length > SIZE) return new Read(note.getInt(FRAME), call, null, false, said);
        String report = new String(note.array(), REPORT, length, StandardCharsets.UTF_8);
        return new Read(note.getInt(FRAME), call, Path.of(report), note.getInt(REPORT_ASKED) == 1, said);
    }
}
